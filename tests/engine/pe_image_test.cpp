/*
 * Tests reading PE32 and PE32+ images and finding the four-byte "FILE" resource that holds a
 * package's data offset. It also tests patching that value in place. Images come from
 * pe_test::build_pe_image, with decoy resources around the real one. ImageFile serves images
 * through the File interface to check that file and memory reads agree, that reads stay small and
 * that failures are reported. A table of malformed images must each be refused with a message
 * naming the damage, and the patcher must leave every one unchanged. Exhaustive truncation and
 * byte-flip loops check every failure path, and on Windows the test executable is checked too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/text.h"
#include "engine/data_offset_resource.h"
#include "engine/pe_image.h"
#include "engine/pe_resources.h"
#include "engine/pe_test_image.h"

#ifdef _WIN32
#include <windows.h>

#include <cstdio>
#endif

namespace brindle {
namespace {

using pe_test::build_pe_image;
using pe_test::get32;
using pe_test::package_resources;
using pe_test::PeTestImage;
using pe_test::PeTestOptions;
using pe_test::PlacedResource;
using pe_test::put16;
using pe_test::put32;
using pe_test::TestResource;

// The value written into the "FILE" resource of every package_image.
constexpr uint32_t kDataOffset = 0x0034E400;
// Index of the real "FILE" resource in package_resources().
constexpr size_t kFile = 4;

// The payload of 100 bytes follows the image. The certificate, when given, ends up at the end of
// the file.
PeTestImage package_image(bool pe32_plus, std::vector<uint8_t> certificate = {}) {
    PeTestOptions options;
    options.pe32_plus = pe32_plus;
    options.resources = package_resources(kDataOffset);
    options.payload = std::vector<uint8_t>(100, 0x5A);
    options.certificate = std::move(certificate);
    return build_pe_image(options);
}

// Serves an image followed by `virtual_tail` zero bytes that exist only as
// a size, and counts what is read: a package of a gigabyte costs nothing.
class ImageFile final : public File {
public:
    // `size_` is the real bytes plus the virtual tail, so a 1 GiB tail allocates nothing.
    explicit ImageFile(std::vector<uint8_t> bytes, uint64_t virtual_tail = 0)
        : bytes_(std::move(bytes)), size_(bytes_.size() + virtual_tail) {}

    uint64_t bytes_read = 0;
    uint64_t reported_size_extra = 0;  // a size() larger than the content: the file "shrank"
    bool fail_reads = false;

    Expected<size_t> read(std::span<uint8_t> buffer) override {
        if (fail_reads) return make_error("device not ready", 21);
        // Reads stop at `size_`, not at size(), so `reported_size_extra` yields short reads. For
        // example, at position 10 with an 8-byte buffer and `size_` 12, count is 2. Bytes past the
        // stored content read as zero.
        const uint64_t end = std::min<uint64_t>(size_, pos_ + buffer.size());
        const size_t count = pos_ < end ? static_cast<size_t>(end - pos_) : 0;
        for (size_t i = 0; i < count; ++i) buffer[i] = pos_ + i < bytes_.size() ? bytes_[pos_ + i] : 0;
        pos_ += count;
        bytes_read += count;
        return count;
    }
    Status write(std::span<const uint8_t>) override { return make_error("read-only", 5); }
    // A seek from End is taken against `size_`. Positions past the end are allowed and then read 0
    // bytes; only a negative result is an error.
    Expected<uint64_t> seek(int64_t offset, SeekFrom from) override {
        const int64_t base = from == SeekFrom::Begin ? 0 : from == SeekFrom::Current ? static_cast<int64_t>(pos_)
                                                                                       : static_cast<int64_t>(size_);
        if (base + offset < 0) return make_error("negative seek", 131);
        pos_ = static_cast<uint64_t>(base + offset);
        return pos_;
    }
    Expected<uint64_t> size() override { return size_ + reported_size_extra; }
    Status set_size(uint64_t) override { return make_error("read-only", 5); }
    Status flush() override { return {}; }

private:
    std::vector<uint8_t> bytes_;
    uint64_t size_;
    uint64_t pos_ = 0;
};

std::string format_name(bool pe32_plus) { return pe32_plus ? "PE32Plus" : "PE32"; }

class PeFormatTest : public ::testing::TestWithParam<bool> {};

INSTANTIATE_TEST_SUITE_P(Formats, PeFormatTest, ::testing::Bool(),
                         [](const auto& info) { return format_name(info.param); });

// The machine values are the standard PE codes for x64 (0x8664) and i386 (0x14C).
TEST_P(PeFormatTest, ReadsHeadersSectionsAndCertificateEntry) {
    const std::vector<uint8_t> certificate(24, 0xC5);
    const PeTestImage built = package_image(GetParam(), certificate);
    MemoryByteSource source(built.bytes);
    auto image = read_pe_image(source);
    ASSERT_TRUE(image) << image.error().message;

    EXPECT_EQ(image->pe32_plus, GetParam());
    EXPECT_EQ(image->machine, GetParam() ? 0x8664 : 0x14C);
    EXPECT_EQ(image->file_size, built.bytes.size());
    ASSERT_EQ(image->sections.size(), 3u);
    EXPECT_EQ(image->sections[0].name, ".text");
    EXPECT_EQ(image->sections[2].name, ".rsrc");
    EXPECT_EQ(image->sections[2].raw_offset, built.rsrc);
    EXPECT_EQ(image->resources.address, built.rsrc_rva);
    EXPECT_EQ(image->certificates.address, built.certificate);
    EXPECT_EQ(image->certificates.size, certificate.size());
    // The certificate table is the last thing in a signed file.
    EXPECT_EQ(uint64_t{image->certificates.address} + image->certificates.size, built.bytes.size());
}

// placed[0] is a "FILE" resource under type 3, while the real one is the RCDATA entry at kFile. A
// lookup by name alone would return the wrong data.
TEST_P(PeFormatTest, FindsFileResourcePastDecoys) {
    const PeTestImage built = package_image(GetParam());
    auto value = read_data_offset(built.bytes);
    ASSERT_TRUE(value) << value.error().message;
    EXPECT_EQ(*value, kDataOffset);

    // The same name under another type is a different resource.
    MemoryByteSource source(built.bytes);
    auto image = read_pe_image(source);
    ASSERT_TRUE(image);
    auto icon = find_resource(source, *image, 3, u"FILE");
    ASSERT_TRUE(icon) << icon.error().message;
    ASSERT_TRUE(icon->has_value());
    EXPECT_EQ((*icon)->file_offset, built.placed[0].data);
    auto file = find_resource(source, *image, kResourceTypeRcdata, u"FILE");
    ASSERT_TRUE(file && file->has_value());
    EXPECT_EQ((*file)->file_offset, built.placed[kFile].data);
    EXPECT_EQ((*file)->size, 4u);
    EXPECT_EQ((*file)->language, 0x409u);
}

// Every byte outside the four at the real resource's data must stay as built, and the size must
// not change.
TEST_P(PeFormatTest, PatchChangesOnlyTheFourBytesOfTheResource) {
    const PeTestImage built = package_image(GetParam());
    std::vector<uint8_t> patched = built.bytes;
    ASSERT_TRUE(patch_data_offset(patched, 0x9E66A0));

    auto value = read_data_offset(patched);
    ASSERT_TRUE(value) << value.error().message;
    EXPECT_EQ(*value, 0x9E66A0u);
    ASSERT_EQ(patched.size(), built.bytes.size());
    for (size_t i = 0; i < patched.size(); ++i) {
        if (i >= built.placed[kFile].data && i < built.placed[kFile].data + 4) continue;
        ASSERT_EQ(patched[i], built.bytes[i]) << "byte " << i;
    }
}

// Under 4096 bytes read from a file of over 1 GiB shows that the reader seeks to the headers and
// the resource instead of reading through the payload.
TEST_P(PeFormatTest, ReadsFromFileWithoutTouchingThePayload) {
    constexpr uint64_t kPayload = uint64_t{1} << 30;
    ImageFile file(package_image(GetParam()).bytes, kPayload);
    auto value = read_data_offset(file);
    ASSERT_TRUE(value) << value.error().message;
    EXPECT_EQ(*value, kDataOffset);
    EXPECT_LT(file.bytes_read, 4096u);
}

// The error from read() must come through with its message and code unchanged.
TEST(PeFileSourceTest, ReadFailuresAreReported) {
    ImageFile failing(package_image(false).bytes);
    failing.fail_reads = true;
    auto failed = read_data_offset(failing);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message, "device not ready");
    EXPECT_EQ(failed.error().code, 21u);

    // Sizes are taken once; a file that is shorter by the time it is read
    // must not pass for one padded with zeros.
    const PeTestImage built = package_image(false);
    // The content ends 8 bytes into .rsrc, but size() reports the full length. Reads past that
    // point come back short and must give an error mentioning "shrank".
    ImageFile shrunk(std::vector<uint8_t>(built.bytes.begin(), built.bytes.begin() + built.rsrc + 8));
    shrunk.reported_size_extra = built.bytes.size() - (built.rsrc + 8);
    auto short_read = read_data_offset(shrunk);
    ASSERT_FALSE(short_read);
    EXPECT_NE(short_read.error().message.find("shrank"), std::string::npos) << short_read.error().message;
}

struct NameCase {
    std::u16string stored;
    std::u16string wanted;
};

// The expected result uses length as the test: the first three pairs are equal in length and must
// match, and "Straße" against "STRASSE" differs by one unit and must not.
TEST(PeResourceNameTest, ComparedWithoutCase) {
    const std::vector<NameCase> cases = {
        {u"file", u"FILE"}, {u"FiLe", u"fIlE"}, {u"ФАЙЛ", u"файл"}, {u"Straße", u"STRASSE"}};
    for (const NameCase& c : cases) {
        SCOPED_TRACE(utf16_to_utf8(c.stored) + " / " + utf16_to_utf8(c.wanted));
        PeTestOptions options;
        options.resources = {{10, c.stored, 0, {1, 2, 3, 4}}};
        const PeTestImage built = build_pe_image(options);
        MemoryByteSource source(built.bytes);
        auto image = read_pe_image(source);
        ASSERT_TRUE(image);
        auto found = find_resource(source, *image, kResourceTypeRcdata, c.wanted);
        ASSERT_TRUE(found) << found.error().message;
        // Windows maps case one unit to one unit: "ß" has no single upper
        // case, so it never equals "SS".
        EXPECT_EQ(found->has_value(), c.stored.size() == c.wanted.size());
    }
}

// With two languages for one name, the first in the directory (0x419) wins. Its data bytes 7, 0,
// 0, 0 read little-endian as 7.
TEST(PeResourceLanguageTest, FirstLanguageInTheDirectoryIsTaken) {
    PeTestOptions options;
    options.resources = {{10, u"FILE", 0x419, {7, 0, 0, 0}}, {10, u"FILE", 0x409, {9, 0, 0, 0}}};
    const PeTestImage built = build_pe_image(options);
    MemoryByteSource source(built.bytes);
    auto image = read_pe_image(source);
    ASSERT_TRUE(image);
    auto found = find_resource(source, *image, kResourceTypeRcdata, u"FILE");
    ASSERT_TRUE(found && found->has_value());
    EXPECT_EQ((*found)->language, 0x419u);
    EXPECT_EQ(read_data_offset(built.bytes).value_or(0), 7u);
}

// Directory 4 is the certificate table, whose address is a file offset. The image has no
// certificate, so its address is 0; a size without an address must be reported as an empty table.
TEST(PeCertificateTest, SizeCountsOnlyWithAnOffset) {
    PeTestImage built = package_image(false);
    put32(built.bytes, built.directory(4) + 4, 0x1000);  // a size without an offset
    MemoryByteSource source(built.bytes);
    auto image = read_pe_image(source);
    ASSERT_TRUE(image) << image.error().message;
    EXPECT_EQ(image->certificates.address, 0u);
    EXPECT_EQ(image->certificates.size, 0u);
}

// Malformed images: each must be refused with a message that names the
// damaged field, by the reader and by the patcher, from memory and from a
// file alike.
struct MalformedCase {
    const char* name;
    std::function<void(PeTestImage&)> damage;
    const char* expected;
    // Cases that need a different resource set override this default.
    std::vector<TestResource> resources = package_resources(kDataOffset);
};

// Converts a file offset inside .rsrc into an offset from the section's start, the form used by
// resource directory entries.
uint32_t relative(const PeTestImage& img, size_t offset) { return static_cast<uint32_t>(offset - img.rsrc); }
// Reads SizeOfRawData, which lies 16 bytes into a PE section header.
uint32_t rsrc_raw_size(const PeTestImage& img) { return get32(img.bytes, img.rsrc_section_header + 16); }

std::vector<TestResource> without_file() {
    std::vector<TestResource> resources = package_resources(kDataOffset);
    resources.erase(resources.begin() + kFile);
    return resources;
}

std::vector<TestResource> file_of_size(size_t size) {
    std::vector<TestResource> resources = package_resources(kDataOffset);
    resources[kFile].data.assign(size, 0x11);
    return resources;
}

const std::vector<MalformedCase>& malformed_cases() {
    static const std::vector<MalformedCase> cases = {
        {"EmptyFile", [](PeTestImage& img) { img.bytes.clear(); }, "PE DOS header: 64 bytes"},
        {"TruncatedDosHeader", [](PeTestImage& img) { img.bytes.resize(40); }, "PE DOS header: 64 bytes"},
        {"BadDosSignature", [](PeTestImage& img) { img.bytes[0] = 'Z'; }, "expected \"MZ\""},
        {"NewHeaderPastEnd",
         [](PeTestImage& img) { put32(img.bytes, 0x3C, static_cast<uint32_t>(img.bytes.size() - 10)); },
         "PE header at e_lfanew"},
        {"NewHeaderOffsetWraps", [](PeTestImage& img) { put32(img.bytes, 0x3C, 0xFFFFFFF0); },
         "PE header at e_lfanew 0xFFFFFFF0"},
        {"BadPeSignature", [](PeTestImage& img) { img.bytes[img.pe_header + 1] = 'F'; }, "PE signature"},
        {"TruncatedOptionalHeader", [](PeTestImage& img) { img.bytes.resize(img.optional_header + 50); },
         "PE optional header: "},
        {"UnknownOptionalMagic", [](PeTestImage& img) { put16(img.bytes, img.optional_header, 0x107); },
         "magic 0x107"},
        {"TooManyDataDirectories", [](PeTestImage& img) { put32(img.bytes, img.directory_count(), 17); },
         "NumberOfRvaAndSizes 17 exceeds 16"},
        {"DirectoriesPastOptionalHeader",
         [](PeTestImage& img) {
             // SizeOfOptionalHeader (16 bytes into the COFF header, after the 4-byte signature) is
             // cut to end after the first directory, while the count still claims 16.
             const size_t one_directory = img.directory(1) - img.optional_header;
             put16(img.bytes, img.pe_header + 4 + 16, static_cast<uint16_t>(one_directory));
         },
         "NumberOfRvaAndSizes 16 needs"},
        {"OptionalHeaderTooSmall", [](PeTestImage& img) { put16(img.bytes, img.pe_header + 4 + 16, 64); },
         "SizeOfOptionalHeader 64 is smaller"},
        {"TooManySections", [](PeTestImage& img) { put16(img.bytes, img.pe_header + 4 + 2, 97); },
         "NumberOfSections 97 exceeds 96"},
        {"SectionTablePastEnd", [](PeTestImage& img) { img.bytes.resize(img.section_table + 60); },
         "PE section table (3 sections)"},
        {"SectionRawDataPastEnd",
         [](PeTestImage& img) { put32(img.bytes, img.rsrc_section_header + 16, 0x7FFFFE00); },
         "PE section 3 \".rsrc\": raw data"},
        {"SectionRawDataWraps",
         [](PeTestImage& img) {
             // PointerToRawData 0xFFFFFE00 plus SizeOfRawData 0x400 wraps past 2^32.
             put32(img.bytes, img.rsrc_section_header + 20, 0xFFFFFE00);
             put32(img.bytes, img.rsrc_section_header + 16, 0x400);
         },
         "PE section 3 \".rsrc\": raw data"},
        {"CertificatePastEnd",
         [](PeTestImage& img) {
             put32(img.bytes, img.directory(4), static_cast<uint32_t>(img.bytes.size() - 4));
             put32(img.bytes, img.directory(4) + 4, 100);
         },
         "PE certificate table"},
        {"ResourceDirectoryOutsideSections", [](PeTestImage& img) { put32(img.bytes, img.directory(2), 0xF00000); },
         "PE resource directory: RVA 0xF00000 with 16 bytes lies outside every section"},
        {"RootEntryCountPastSection", [](PeTestImage& img) { put16(img.bytes, img.rsrc + 14, 5000); },
         "entry count 5000 of the table at 0x0 runs past the section \".rsrc\""},
        {"LanguageEntryCountPastSection",
         [](PeTestImage& img) { put16(img.bytes, img.placed[kFile].language_table + 14, 0xFFFF); },
         "entry count 65535"},
        {"TypeEntryLoopsToRoot",
         [](PeTestImage& img) { put32(img.bytes, img.placed[kFile].type_entry + 4, 0x80000000); },
         "loops back"},
        {"NameEntryLoopsToItsTable",
         [](PeTestImage& img) {
             const uint32_t type_table = get32(img.bytes, img.placed[kFile].type_entry + 4);
             // The name entry is pointed at the very table that holds it.
             put32(img.bytes, img.placed[kFile].name_entry + 4, type_table);
         },
         "loops back"},
        {"LanguageEntryLeadsToATable",
         [](PeTestImage& img) {
             const PlacedResource& file = img.placed[kFile];
             // A language entry pointing at a table would make a fourth level.
             put32(img.bytes, file.language_entry + 4, 0x80000000 | relative(img, file.language_table));
         },
         "resources have three levels"},
        {"TypeEntryPointsToData",
         [](PeTestImage& img) {
             put32(img.bytes, img.placed[kFile].type_entry + 4, relative(img, img.placed[kFile].data_entry));
         },
         "points to data where a table belongs"},
        {"NameOffsetPastSection",
         [](PeTestImage& img) { put32(img.bytes, img.placed[kFile].name_entry, 0x80000000 | 0x7FFFFFF0); },
         "name at 0x7FFFFFF0 runs past"},
        {"NameTextPastSection",
         [](PeTestImage& img) {
             // A name length of 4 UTF-16 units, placed 4 bytes before the end of the section,
             // needs 2 + 8 bytes.
             const uint32_t at = rsrc_raw_size(img) - 4;
             put16(img.bytes, img.rsrc + at, 4);
             put32(img.bytes, img.placed[kFile].name_entry, 0x80000000 | at);
         },
         "name at"},
        {"DataEntryPastSection",
         [](PeTestImage& img) { put32(img.bytes, img.placed[kFile].language_entry + 4, rsrc_raw_size(img) - 8); },
         "data entry at"},
        {"DataOutsideSections", [](PeTestImage& img) { put32(img.bytes, img.placed[kFile].data_entry, 0xF00000); },
         "RVA 0xF00000 with 4 bytes lies outside every section"},
        {"DataRvaWraps", [](PeTestImage& img) { put32(img.bytes, img.placed[kFile].data_entry, 0xFFFFFFFE); },
         "lies outside every section"},
        {"DataInUninitialisedSection",
         [](PeTestImage& img) { put32(img.bytes, img.placed[kFile].data_entry, 0x2000); },
         "runs past the 0x0 bytes of PE section 2 \".bss\""},
        {"DataPastStoredBytes",
         [](PeTestImage& img) {
             // Two bytes before the end of the stored data, where the resource needs four.
             put32(img.bytes, img.placed[kFile].data_entry, img.rsrc_rva + rsrc_raw_size(img) - 2);
         },
         "stored in the file"},
        {"DataSizeHuge", [](PeTestImage& img) { put32(img.bytes, img.placed[kFile].data_entry + 4, 0xFFFFFFFF); },
         "with 4294967295 bytes runs past"},
        {"FileResourceTooLarge", [](PeTestImage&) {}, "package \"FILE\" resource has 5 bytes, expected 4",
         file_of_size(5)},
        {"FileResourceEmpty", [](PeTestImage&) {}, "package \"FILE\" resource has 0 bytes, expected 4",
         file_of_size(0)},
        {"NoFileResource", [](PeTestImage&) {}, "package has no \"FILE\" resource", without_file()},
        {"NoResourceDirectory", [](PeTestImage& img) { put32(img.bytes, img.directory_count(), 2); },
         "package has no \"FILE\" resource"},
        {"NoLanguages", [](PeTestImage& img) { put16(img.bytes, img.placed[kFile].language_table + 14, 0); },
         "package has no \"FILE\" resource"},
    };
    return cases;
}

class PeMalformedTest : public ::testing::TestWithParam<std::tuple<size_t, bool>> {};

// Runs each case in both formats. The message must contain the expected text and be identical when
// read through a File. The patcher must fail and leave its copy unchanged.
TEST_P(PeMalformedTest, IsRefusedWithTheDamageNamed) {
    const auto [index, pe32_plus] = GetParam();
    const MalformedCase& c = malformed_cases()[index];
    PeTestOptions options;
    options.pe32_plus = pe32_plus;
    options.resources = c.resources;
    PeTestImage img = build_pe_image(options);
    c.damage(img);

    auto from_memory = read_data_offset(img.bytes);
    // The value is streamed only when the read wrongly succeeded, so the dereference has a value.
    ASSERT_FALSE(from_memory) << "read " << *from_memory;
    EXPECT_NE(from_memory.error().message.find(c.expected), std::string::npos)
        << "message: " << from_memory.error().message << "\nexpected to contain: " << c.expected;

    ImageFile file(img.bytes);
    auto from_file = read_data_offset(file);
    ASSERT_FALSE(from_file);
    EXPECT_EQ(from_file.error().message, from_memory.error().message);

    std::vector<uint8_t> copy = img.bytes;
    EXPECT_FALSE(patch_data_offset(copy, 1));
    EXPECT_EQ(copy, img.bytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, PeMalformedTest,
                         ::testing::Combine(::testing::Range<size_t>(0, malformed_cases().size()), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(malformed_cases()[std::get<0>(info.param)].name) + "_" +
                                    format_name(std::get<1>(info.param));
                         });

// Whatever the damage, the reader answers: every cut of a valid image is
// refused (the resource section runs to its end), and after flipping any
// single byte the patcher writes exactly the four bytes the reader finds,
// or nothing.
TEST_P(PeFormatTest, SurvivesEveryTruncationAndByteFlip) {
    PeTestOptions options;
    options.pe32_plus = GetParam();
    options.resources = package_resources(kDataOffset);
    const PeTestImage built = build_pe_image(options);

    // Every proper prefix is refused, from an empty file up to one byte short.
    for (size_t size = 0; size < built.bytes.size(); ++size) {
        const std::vector<uint8_t> cut(built.bytes.begin(), built.bytes.begin() + size);
        ASSERT_FALSE(read_data_offset(cut)) << "cut at " << size;
    }
    // After each flip, the reader's verdict on the flipped bytes decides the outcome. The patcher
    // must succeed exactly when a resource is found and may change only the four bytes at its
    // offset, to 0xA5.
    for (size_t i = 0; i < built.bytes.size(); ++i) {
        std::vector<uint8_t> flipped = built.bytes;
        flipped[i] ^= 0xFF;
        MemoryByteSource source(flipped);
        const auto found = find_data_offset_resource(source);
        std::vector<uint8_t> patched = flipped;
        ASSERT_EQ(bool(patch_data_offset(patched, 0xA5A5A5A5)), bool(found)) << "flipped byte " << i;
        for (size_t j = 0; j < patched.size(); ++j) {
            const bool inside = found && j >= found->file_offset && j < found->file_offset + 4;
            ASSERT_EQ(patched[j], inside ? 0xA5 : flipped[j]) << "flipped byte " << i << ", byte " << j;
        }
    }
}

#ifdef _WIN32
// The test program carries the same "FILE" resource as the installer stub
// (file_resource.rc), compiled by the same resource compiler: the reader
// must find it in a real linked executable, 32-bit or 64-bit.
TEST(PeOwnExecutableTest, CarriesTheFileResource) {
    // A buffer of 32768 units covers the longest Windows path. A length equal to the buffer size
    // would mean the name was cut, so the test requires less.
    std::vector<wchar_t> path(32768);
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    ASSERT_GT(length, 0u);
    ASSERT_LT(length, path.size());
    std::FILE* f = _wfopen(path.data(), L"rb");
    ASSERT_NE(f, nullptr);
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(f);

    MemoryByteSource source(bytes);
    auto image = read_pe_image(source);
    ASSERT_TRUE(image) << image.error().message;
    // The executable is PE32+ exactly when pointers are 8 bytes.
    EXPECT_EQ(image->pe32_plus, sizeof(void*) == 8);
    auto value = read_data_offset(bytes);
    ASSERT_TRUE(value) << value.error().message;
    // The test program's own "FILE" resource holds 0.
    EXPECT_EQ(*value, 0u);
}
#endif

}  // namespace
}  // namespace brindle
