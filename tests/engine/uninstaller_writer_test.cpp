// The uninstaller writer on its own: the trailer, the program image copy,
// and records that fail halfway leaving the file as it was.

#include <gtest/gtest.h>

#include "base/bytes.h"
#include "engine/byte_source.h"
#include "engine/engine_test_support.h"
#include "engine/uninstaller_writer.h"

namespace brindle::engine_test {
namespace {

constexpr uint32_t kOffset = 0x1000;

TEST(UninstallerTrailer, EndsWithDataOffsetAndPadsAfterACertificate) {
    struct Case {
        uint64_t at;
        bool certificate;
        size_t zeros;
    };
    // With a certificate, enough zeros go first that the position plus the zeros plus four is a
    // multiple of 8: at 101 that means 7 zeros, since 101 + 7 + 4 = 112. Without a certificate the
    // trailer is only the 4-byte offset.
    for (const Case c : {Case{100, false, 0}, Case{100, true, 0}, Case{101, true, 7}, Case{96, true, 4},
                         Case{103, true, 5}}) {
        const std::vector<uint8_t> bytes = UninstallerTrailer{kOffset, c.certificate}.Bytes(c.at);
        SCOPED_TRACE(c.at);
        ASSERT_EQ(bytes.size(), c.zeros + (c.certificate ? 8u : 4u));
        for (size_t i = 0; i < c.zeros; ++i) EXPECT_EQ(bytes[i], 0);
        EXPECT_EQ(load_u32(&bytes[bytes.size() - 4]), kOffset);
        if (c.certificate) {
            EXPECT_EQ((c.at + c.zeros + 4) % 8, 0u);
        }
    }
}

TEST(UninstallerImage, CopiesTheImageWithTheCertificateEntryZeroed) {
    // Larger than one copy chunk, the entry straddling two chunks.
    std::vector<uint8_t> image((size_t{2} << 20) + 10);
    // The byte values change from one position to the next, so a copied chunk that landed in the
    // wrong place would not compare equal.
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7 + 1);
    // The 8 bytes starting at 1 MiB minus 4 cover the last four bytes before the 1 MiB mark and
    // the first four after it.
    const uint64_t entry = (uint64_t{1} << 20) - 4;
    TestServices env;
    auto out = env.files.open(u"\\copy.exe", FileAccess::Write, kShareNone, FileDisposition::CreateAlways);
    ASSERT_TRUE(out);
    MemoryByteSource source(image);
    // The length given leaves out the last 10 bytes of the source, so those must not appear in the
    // copy.
    ASSERT_TRUE(write_program_image(**out, source, static_cast<uint32_t>(image.size() - 10), entry));
    // The handle is released before the file is read back.
    out->reset();
    std::vector<uint8_t> expected(image.begin(), image.end() - 10);
    std::fill_n(expected.begin() + static_cast<ptrdiff_t>(entry), 8, 0);
    EXPECT_EQ(file_bytes(env.files, u"\\copy.exe"), expected);
}

class WriterRecords : public ::testing::Test {
protected:
    void SetUp() override {
        // A frame: 16 bytes of "image and header", the count, the trailer.
        ByteWriter frame;
        frame.bytes(std::vector<uint8_t>(16, 0xAA));
        frame.u32(0);
        frame.u32(kOffset);
        put_file(env.files, u"\\u.exe", frame.data());
        auto file = env.files.open(u"\\u.exe", FileAccess::Write, kShareRead, FileDisposition::OpenExisting);
        ASSERT_TRUE(file);
        writer = std::make_unique<UninstallerWriter>(std::move(*file), 16, 20, 0, UninstallerTrailer{kOffset, false});
    }

    std::vector<uint8_t> OnDisk() { return file_bytes(env.files, u"\\u.exe"); }

    TestServices env;
    std::unique_ptr<UninstallerWriter> writer;
};

TEST_F(WriterRecords, CommittedRecordsAreCountedAndFollowedByTheTrailer) {
    ASSERT_TRUE(writer->BeginRecord('N', 2));
    ASSERT_TRUE(writer->WriteU32(0));
    ASSERT_TRUE(writer->CommitRecord());
    const std::vector<uint8_t> bytes = OnDisk();
    // One record takes 9 bytes: a 1-byte tag, the 4-byte number and the 4-byte value. That makes
    // 16 + 4 + 9 + 4 = 33 bytes, with the trailer at 29.
    ASSERT_EQ(bytes.size(), 16u + 4 + 9 + 4);
    EXPECT_EQ(load_u32(&bytes[16]), 1u);
    EXPECT_EQ(bytes[20], 'N');
    EXPECT_EQ(load_u32(&bytes[21]), 2u);
    EXPECT_EQ(load_u32(&bytes[29]), kOffset);
    EXPECT_EQ(writer->UndoCount(), 1u);
}

TEST_F(WriterRecords, RecordsBegunTogetherAreCountedTogetherOrNotAtAll) {
    ASSERT_TRUE(writer->BeginRecord('N', 1));
    ASSERT_TRUE(writer->WriteU32(7));
    ASSERT_TRUE(writer->NextRecord('N', 2));
    ASSERT_TRUE(writer->WriteU32(8));
    // Aborting after NextRecord drops both records, so the count stays at 0.
    ASSERT_TRUE(writer->AbortRecord());
    EXPECT_EQ(writer->UndoCount(), 0u);

    ASSERT_TRUE(writer->BeginRecord('N', 1));
    ASSERT_TRUE(writer->WriteU32(7));
    ASSERT_TRUE(writer->NextRecord('N', 2));
    ASSERT_TRUE(writer->WriteU32(8));
    ASSERT_TRUE(writer->CommitRecord());
    const std::vector<uint8_t> bytes = OnDisk();
    // Two records of 9 bytes start at 20 and 29, and the trailer moves to 38.
    ASSERT_EQ(bytes.size(), 16u + 4 + 2 * 9 + 4);
    EXPECT_EQ(load_u32(&bytes[16]), 2u);
    EXPECT_EQ(bytes[20], 'N');
    EXPECT_EQ(load_u32(&bytes[21]), 1u);
    EXPECT_EQ(load_u32(&bytes[25]), 7u);
    EXPECT_EQ(bytes[29], 'N');
    EXPECT_EQ(load_u32(&bytes[30]), 2u);
    EXPECT_EQ(load_u32(&bytes[34]), 8u);
    EXPECT_EQ(load_u32(&bytes[38]), kOffset);
    EXPECT_EQ(writer->UndoCount(), 2u);
    // After a commit no record is open, so NextRecord has nothing to join.
    EXPECT_FALSE(writer->NextRecord('N', 3));  // nothing is open now
}

TEST_F(WriterRecords, AbortedOrFailedRecordsLeaveTheFileAsItWas) {
    ASSERT_TRUE(writer->BeginRecord('N', 1));
    ASSERT_TRUE(writer->CommitRecord());
    const std::vector<uint8_t> committed = OnDisk();

    // A large record is partly on disk before it is dropped.
    ASSERT_TRUE(writer->BeginRecord('N', 1));
    // 200 KiB written into the open record already reaches the file before it is committed.
    ASSERT_TRUE(writer->Write(std::vector<uint8_t>(200 * 1024, 0x55)));
    EXPECT_GT(OnDisk().size(), committed.size());
    ASSERT_TRUE(writer->AbortRecord());
    EXPECT_EQ(OnDisk(), committed);

    // The disk fills up while the record is committed.
    env.files.set_capacity(env.files.stored_bytes() + 100);
    ASSERT_TRUE(writer->BeginRecord('N', 1));
    ASSERT_TRUE(writer->Write(std::vector<uint8_t>(1000, 0x66)));
    const Status commit = writer->CommitRecord();
    ASSERT_FALSE(commit);
    EXPECT_EQ(commit.error().code, 112u);
    // The failed commit leaves no record open, keeps the count at 1 and puts the file back to its
    // committed bytes.
    EXPECT_FALSE(writer->RecordOpen());
    EXPECT_EQ(writer->UndoCount(), 1u);
    EXPECT_EQ(OnDisk(), committed);
}

}  // namespace
}  // namespace brindle::engine_test
