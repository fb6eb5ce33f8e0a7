/*
 * Checks `write_package`, which writes a stub program image and then a payload into an open file
 * and returns a summary of where each entry landed. The payload holds a header count, header
 * entries, a record count, records and a final 4-byte value; each entry is a 1-byte letter, a
 * 4-byte number and a body produced by that entry's callback. The writer also sets the stub's
 * "FILE" resource to the payload's offset. The tests walk that layout byte by byte for 32- and
 * 64-bit images and cover empty payloads, replacing an existing file and refusing stubs that
 * cannot carry a payload. They also check how disk-full, body and source errors are reported with
 * the failing entry, and that file content is copied in pieces rather than as one write.
 */
#include "engine/package_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "engine/byte_source.h"
#include "engine/data_offset_resource.h"
#include "pack/pack_test_support.h"
#include "platform/win_error.h"

namespace brindle {
namespace {

using pack_test::file_bytes;
using pack_test::pattern;
using pack_test::put_file;
using pack_test::stub_image;

constexpr std::u16string_view kOut = u"\\out\\mod.exe";
constexpr std::u16string_view kContent = u"\\mod\\content.bin";

PackageEntry bytes_entry(char letter, uint32_t number, std::vector<uint8_t> bytes) {
    // The entry owns its bytes, moved into the callback, so the callback can run after the
    // caller's vector is gone.
    return {{letter, number}, [bytes = std::move(bytes)](RecordBodyWriter& out) { return out.write(bytes); }};
}

PackageEntry file_entry(char letter, uint32_t number, FileSystem& fs, std::u16string path) {
    // Captures the file system by reference, so `fs` must outlive the entries and the
    // `write_package` call that runs them.
    return {{letter, number}, [&fs, path = std::move(path)](RecordBodyWriter& out) -> Status {
                // A record's own fields around streamed content.
                BRINDLE_CHECK(out.write_u32(1));
                // `copy_file` streams the whole file into the body and yields its length, or
                // returns the error out of the callback.
                BRINDLE_TRY(const uint64_t size, out.copy_file(fs, path));
                // The body is the content framed by 1 before it and its length after it, so its
                // size is content plus 8.
                return out.write_u32(static_cast<uint32_t>(size));
            }};
}

std::unique_ptr<File> create(FileSystem& fs, std::u16string_view path) {
    auto file = fs.open(path, FileAccess::ReadWrite, kShareNone, FileDisposition::CreateAlways);
    EXPECT_TRUE(file) << file.error().message;
    // A failed open is recorded as a test failure, and callers then get a null file.
    return file ? std::move(*file) : nullptr;
}

uint64_t file_resource_offset(std::span<const uint8_t> image) {
    MemoryByteSource source(image);
    auto resource = find_data_offset_resource(source);
    EXPECT_TRUE(resource) << resource.error().message;
    // Returns 0 when the image has no usable "FILE" resource, and the failure is recorded by the
    // check above.
    return resource ? resource->file_offset : 0;
}

// The parameter chooses a PE32+ stub image (true) or a PE32 one (false).
class PackageWriterLayout : public testing::TestWithParam<bool> {};

TEST_P(PackageWriterLayout, ImageHeaderRecordsAndPayloadEndLandInPlace) {
    FakeFileSystem fs;
    ASSERT_TRUE(create_folders(fs, u"\\out"));
    ASSERT_TRUE(create_folders(fs, u"\\mod"));
    // More than one copy chunk and not a multiple of one.
    const std::vector<uint8_t> content = pattern((size_t{5} << 20) / 2 + 7);
    put_file(fs, kContent, content);
    const std::vector<uint8_t> stub = stub_image(GetParam());

    // `V3` has an empty body, which still takes its 5-byte id.
    const std::vector<PackageEntry> header{bytes_entry('V', 1, {'a', 'b', 'c'}), bytes_entry('V', 3, {})};
    const std::vector<PackageEntry> records{bytes_entry('N', 5, {0, 0, 0, 0}),
                                            file_entry('N', 1, fs, std::u16string(kContent))};
    auto out = create(fs, kOut);
    auto summary = write_package(*out, stub, header, records);
    ASSERT_TRUE(summary) << summary.error().message;
    // Closes the output before reading it back.
    out.reset();

    const std::vector<uint8_t> package = file_bytes(fs, kOut);
    const uint64_t image_size = stub.size();
    EXPECT_EQ(summary->data_offset, image_size);
    EXPECT_EQ(summary->size, package.size());

    // The image is the stub's but for the "FILE" value, which now points
    // at the payload; the engine's own reader finds it there.
    std::vector<uint8_t> expected_image = stub;
    // The "FILE" value becomes the stub's own length, which is the payload's offset.
    store_u32(&expected_image[file_resource_offset(stub)], static_cast<uint32_t>(image_size));
    ASSERT_GE(package.size(), image_size);
    EXPECT_TRUE(std::equal(expected_image.begin(), expected_image.end(), package.begin()));
    auto data_offset = read_data_offset(package);
    ASSERT_TRUE(data_offset) << data_offset.error().message;
    EXPECT_EQ(*data_offset, image_size);

    // Walks the payload in writing order: header count, header entries, record count, records,
    // payload end. Each entry's position is checked against the offset the summary gives for it.
    ByteReader in(package);
    ASSERT_TRUE(in.seek(image_size, "payload"));
    EXPECT_EQ(*in.u32("header count"), 2u);
    EXPECT_EQ(in.position(), summary->header[0].offset);
    EXPECT_EQ(*in.u8("letter"), 'V');
    EXPECT_EQ(*in.u32("number"), 1u);
    auto body = in.bytes(3, "V1 body");
    ASSERT_TRUE(body);
    EXPECT_EQ(std::string(body->begin(), body->end()), "abc");
    EXPECT_EQ(summary->header[0].body_size, 3u);
    EXPECT_EQ(in.position(), summary->header[1].offset);
    EXPECT_EQ(*in.u8("letter"), 'V');
    EXPECT_EQ(*in.u32("number"), 3u);
    EXPECT_EQ(summary->header[1].body_size, 0u);

    EXPECT_EQ(*in.u32("record count"), 2u);
    EXPECT_EQ(in.position(), summary->records[0].offset);
    EXPECT_EQ(*in.u8("letter"), 'N');
    EXPECT_EQ(*in.u32("number"), 5u);
    // The four zero bytes of the `N5` body read as one 32-bit count of 0.
    EXPECT_EQ(*in.u32("entry count"), 0u);
    EXPECT_EQ(in.position(), summary->records[1].offset);
    EXPECT_EQ(*in.u8("letter"), 'N');
    EXPECT_EQ(*in.u32("number"), 1u);
    EXPECT_EQ(*in.u32("before"), 1u);
    auto streamed = in.bytes(content.size(), "content");
    ASSERT_TRUE(streamed);
    EXPECT_TRUE(std::equal(content.begin(), content.end(), streamed->begin()));
    EXPECT_EQ(*in.u32("after"), content.size());
    // The streamed record's body is the content plus the two 4-byte values around it.
    EXPECT_EQ(summary->records[1].body_size, content.size() + 8);

    // The payload ends with its own starting offset, and nothing follows it.
    EXPECT_EQ(*in.u32("payload end"), image_size);
    EXPECT_TRUE(in.at_end());
}

INSTANTIATE_TEST_SUITE_P(Pe32AndPe32Plus, PackageWriterLayout, testing::Bool());

TEST(PackageWriter, EmptyPayloadIsTwoZeroCountsAndTheEnd) {
    FakeFileSystem fs;
    const std::vector<uint8_t> stub = stub_image();
    auto out = create(fs, u"p.exe");
    ASSERT_TRUE(write_package(*out, stub, {}, {}));
    out.reset();
    const std::vector<uint8_t> package = file_bytes(fs, u"p.exe");
    // With no entries the payload is 12 bytes: two zero counts and the 4-byte end value.
    ASSERT_EQ(package.size(), stub.size() + 12);
    EXPECT_EQ(load_u32(&package[stub.size()]), 0u);
    EXPECT_EQ(load_u32(&package[stub.size() + 4]), 0u);
    EXPECT_EQ(load_u32(&package[stub.size() + 8]), stub.size());
}

TEST(PackageWriter, ReplacesWhatTheFileHeld) {
    FakeFileSystem fs;
    // The existing file is far larger than the package will be.
    put_file(fs, u"p.exe", pattern(100000));
    const std::vector<uint8_t> stub = stub_image();
    auto out = fs.open(u"p.exe", FileAccess::ReadWrite, kShareNone, FileDisposition::OpenExisting);
    ASSERT_TRUE(out);
    // The writer starts from the file's beginning whatever the current position is, and cuts off
    // the old tail.
    ASSERT_TRUE((*out)->seek(500, SeekFrom::Begin));
    ASSERT_TRUE(write_package(**out, stub, {}, {}));
    out->reset();
    EXPECT_EQ(file_bytes(fs, u"p.exe").size(), stub.size() + 12);
}

TEST(PackageWriter, StubsThatCannotCarryAPayloadAreRefusedBeforeWriting) {
    const std::vector<uint8_t> decoy{1, 2, 3, 4};
    auto without_file = [&] {
        pe_test::PeTestOptions options;
        // One resource is named `FILES`, and the one named `FILE` is of type 3, so neither counts
        // as the "FILE" resource.
        options.resources = {{10, u"FILES", 0x409, decoy}, {3, u"FILE", 0x409, decoy}};
        return pe_test::build_pe_image(options).bytes;
    };
    auto file_of_size = [&](size_t size) {
        pe_test::PeTestOptions options;
        options.resources = {{10, u"FILE", 0x409, std::vector<uint8_t>(size, 0)}};
        return pe_test::build_pe_image(options).bytes;
    };
    auto signed_stub = [] {
        pe_test::PeTestOptions options;
        options.resources = pe_test::package_resources(0);
        // Gives the image a certificate, making it a signed stub.
        options.certificate = std::vector<uint8_t>(64, 0x30);
        return pe_test::build_pe_image(options).bytes;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> stub;
        std::string expected;
    };
    const Case cases[] = {
        {"not a program", pattern(4096), "stub"},
        {"no FILE resource", without_file(), "no \"FILE\" resource"},
        {"FILE of 8 bytes", file_of_size(8), "8 bytes"},
        {"signed", signed_stub(), "signed"},
        {"a package with its payload", stub_image(false, 1234), "holds 1234"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeFileSystem fs;
        put_file(fs, u"p.exe", pattern(16));
        auto out = fs.open(u"p.exe", FileAccess::ReadWrite, kShareNone, FileDisposition::OpenExisting);
        ASSERT_TRUE(out);
        auto summary = write_package(**out, c.stub, {}, {});
        ASSERT_FALSE(summary);
        EXPECT_NE(summary.error().message.find(c.expected), std::string::npos) << summary.error().message;
        // Every refusal message begins with "stub".
        EXPECT_EQ(summary.error().message.rfind("stub", 0), 0u) << summary.error().message;
        out->reset();
        // Stubs are checked before any write, so the 16 bytes already in the file stay as they
        // were.
        EXPECT_EQ(file_bytes(fs, u"p.exe"), pattern(16)) << "nothing written";
    }
}

TEST(PackageWriter, ImageCutFromAPackageServesAsStub) {
    // Its "FILE" already holds its own length; the package comes out alike.
    FakeFileSystem fs;
    std::vector<uint8_t> image = stub_image();
    // Sets "FILE" to the image's length, as in a package that has already been written.
    store_u32(&image[file_resource_offset(image)], static_cast<uint32_t>(image.size()));
    auto out = create(fs, u"p.exe");
    ASSERT_TRUE(write_package(*out, image, {}, {}));
    out.reset();
    const std::vector<uint8_t> package = file_bytes(fs, u"p.exe");
    // The image goes out unchanged, since the value it needs is already in place.
    EXPECT_TRUE(std::equal(image.begin(), image.end(), package.begin()));
}

TEST(PackageWriter, FullDiskIsReportedWithTheEntry) {
    const std::vector<uint8_t> stub = stub_image();
    const std::vector<uint8_t> content = pattern(3 << 20);
    struct Case {
        const char* what;
        // The room is counted from what is stored after the content file is created and the output
        // is opened.
        uint64_t room;  // bytes the package may take
        std::string expected;
    };
    const Case cases[] = {
        {"within the image", 100, ""},
        {"within the streamed record", stub.size() + (1 << 20), "record 1 (N1)"},
        {"at the payload end", stub.size() + 8 + 5 + 4 + 5 + 4 + content.size() + 4 + 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeFileSystem fs;
        put_file(fs, kContent, content);
        const std::vector<PackageEntry> records{bytes_entry('N', 5, {0, 0, 0, 0}),
                                                file_entry('N', 1, fs, std::u16string(kContent))};
        auto out = create(fs, u"p.exe");
        fs.set_capacity(fs.stored_bytes() + c.room);
        auto summary = write_package(*out, stub, {}, records);
        ASSERT_FALSE(summary);
        // A disk-full error keeps its system code however deep in the write it happens.
        EXPECT_EQ(summary.error().code, win_error::kDiskFull) << summary.error().message;
        EXPECT_NE(summary.error().message.find(c.expected), std::string::npos) << summary.error().message;
    }
}

TEST(PackageWriter, FailingBodyEndsThePackageWithItsErrorAndEntry) {
    FakeFileSystem fs;
    const std::vector<PackageEntry> header{bytes_entry('V', 1, {1}), {{'V', 3}, [](RecordBodyWriter& out) -> Status {
                                                                          BRINDLE_CHECK(out.write_u32(7));
                                                                          // This body fails after writing part of itself, and
                                                                          // code 5 is passed through unchanged.
                                                                          return make_error("cannot read tag", 5);
                                                                      }}};
    auto out = create(fs, u"p.exe");
    auto summary = write_package(*out, stub_image(), header, {});
    ASSERT_FALSE(summary);
    EXPECT_EQ(summary.error().code, 5u);
    // The message is prefixed with the section, the zero-based entry index and its id.
    EXPECT_EQ(summary.error().message, "header entry 1 (V3): cannot read tag");
}

TEST(PackageWriter, SourceEndingEarlyIsAnError) {
    FakeFileSystem fs;
    put_file(fs, kContent, pattern(1000));
    const std::vector<PackageEntry> records{{{'N', 1}, [&fs](RecordBodyWriter& out) -> Status {
                                                 auto source = fs.open(kContent, FileAccess::Read, kShareRead,
                                                                       FileDisposition::OpenExisting);
                                                 if (!source) return source.error();
                                                 // Asks for one byte more than the 1000-byte file
                                                 // holds.
                                                 return out.copy_from(**source, 1001, kContent);
                                             }}};
    auto out = create(fs, u"p.exe");
    auto summary = write_package(*out, stub_image(), {}, records);
    ASSERT_FALSE(summary);
    // A short source is an end-of-file error, and the message says how many of the bytes were
    // read.
    EXPECT_EQ(summary.error().code, win_error::kHandleEof);
    EXPECT_NE(summary.error().message.find("ended after 1000 of 1001 bytes"), std::string::npos)
        << summary.error().message;
}

TEST(PackageWriter, MissingSourceFileNamesItAndTheRecord) {
    FakeFileSystem fs;
    const std::vector<PackageEntry> records{file_entry('N', 1, fs, u"\\mod\\gone.bin")};
    auto out = create(fs, u"p.exe");
    auto summary = write_package(*out, stub_image(), {}, records);
    ASSERT_FALSE(summary);
    // A missing file is reported under the record that needed it and names the file.
    EXPECT_NE(summary.error().message.find("record 0 (N1)"), std::string::npos) << summary.error().message;
    EXPECT_NE(summary.error().message.find("gone.bin"), std::string::npos) << summary.error().message;
}

// Passes writes on to a file and notes the largest, to see content
// streamed in pieces rather than loaded whole.
class WriteSizeRecorder final : public File {
public:
    explicit WriteSizeRecorder(File& inner) : inner_(inner) {}
    // The largest single write seen so far, in bytes.
    size_t largest_write = 0;

    Expected<size_t> read(std::span<uint8_t> buffer) override { return inner_.read(buffer); }
    Status write(std::span<const uint8_t> data) override {
        // Records the size and then forwards the write unchanged.
        largest_write = std::max(largest_write, data.size());
        return inner_.write(data);
    }
    Expected<uint64_t> seek(int64_t offset, SeekFrom from) override { return inner_.seek(offset, from); }
    Expected<uint64_t> size() override { return inner_.size(); }
    Status set_size(uint64_t size) override { return inner_.set_size(size); }
    Status flush() override { return inner_.flush(); }

private:
    File& inner_;
};

TEST(PackageWriter, FileContentIsStreamedInPieces) {
    FakeFileSystem fs;
    // 8 MiB of content, large enough that a single write of it would stand out.
    const std::vector<uint8_t> content = pattern(8 << 20);
    put_file(fs, kContent, content);
    const std::vector<uint8_t> stub = stub_image();
    auto out = create(fs, u"p.exe");
    WriteSizeRecorder recorder(*out);
    const std::vector<PackageEntry> records{file_entry('N', 1, fs, std::u16string(kContent))};
    ASSERT_TRUE(write_package(recorder, stub, {}, records));
    // No write is as large as a quarter of the content (2 MiB), so the copy went through in
    // pieces.
    EXPECT_LT(recorder.largest_write, content.size() / 4);
    out.reset();
    // The package is the stub, two zero-or-one counts, one `N1` entry (5-byte id, 4, content, 4)
    // and the 4-byte payload end.
    EXPECT_EQ(file_bytes(fs, u"p.exe").size(), stub.size() + 4 + 4 + 5 + 4 + content.size() + 4 + 4);
}

TEST(PackageWriter, EntryIdText) {
    EXPECT_EQ(entry_id_text({'V', 1}), "V1");
    // The number is written in full decimal, up to the largest 32-bit value.
    EXPECT_EQ(entry_id_text({'N', 4294967295u}), "N4294967295");
}

}  // namespace
}  // namespace brindle
