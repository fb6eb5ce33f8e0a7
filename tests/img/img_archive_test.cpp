// The archive layer alone: the free-space finder, the directory checks that
// refuse damaged archives, and the in-place edits.

#include <gtest/gtest.h>

#include "actions/img_free_space.h"
#include "base/bytes.h"
#include "img/img_test_support.h"

namespace brindle::img_test {
namespace {

using engine_test::file_bytes;
using engine_test::put_file;

constexpr std::u16string_view kArchive = u"\\game\\models\\player.img";

ImgArchive::ContentWriter text_writer(const std::string& text) {
    return [text](File& out, uint64_t size) {
        EXPECT_EQ(size, text.size());
        return out.write(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    };
}

std::unique_ptr<ImgArchive> open_editing(FileSystem& files, std::u16string_view path = kArchive) {
    auto archive = ImgArchive::OpenForEditing(files, std::u16string(path));
    EXPECT_TRUE(archive) << (archive ? "" : archive.error().message);
    return archive ? std::move(*archive) : nullptr;
}

// ---- Free-space finder -----------------------------------------------------

struct FreeCase {
    const char* name;
    std::vector<TCompressor::Block> blocks;
    uint64_t needed;
    uint64_t end;
    uint64_t expected;
};

TEST(FreeSpace, PicksTheSmallestLargerHoleOrTheEnd) {
    const std::vector<FreeCase> cases{
        {"no blocks: the end", {}, 3, 40, 40},
        // Holes: 1..5 (4 sectors), 7..10 (3 sectors).
        {"smallest hole larger than the need", {{0, 1}, {5, 2}, {10, 1}}, 2, 40, 7},
        {"a hole exactly as large is passed over", {{0, 1}, {5, 2}, {10, 1}}, 3, 40, 1},
        {"no hole large enough: the end", {{0, 1}, {5, 2}, {10, 1}}, 9, 40, 40},
        // (2,3) lies inside (0,10): its end is no hole start.
        {"overlapping blocks hand out no covered sector", {{0, 10}, {2, 3}, {12, 1}}, 1, 40, 10},
        {"empty blocks bound no hole", {{0, 2}, {3, 0}, {9, 1}}, 5, 40, 2},
        {"a block reaching past the end moves the end", {{0, 2}, {30, 20}}, 100, 40, 50},
    };
    for (const FreeCase& c : cases) {
        SCOPED_TRACE(c.name);
        TCompressor free;
        for (const auto& block : c.blocks) free.AddBlock(block.Offset, block.Size);
        EXPECT_EQ(free.FindFreeBlock(c.needed, c.end), c.expected);
    }
}

// ---- Refused archives ------------------------------------------------------

// A directory of `count` raw entries written over a 6-sector file.
std::vector<uint8_t> raw_archive(const std::vector<std::array<uint8_t, 32>>& entries, uint32_t count,
                                 size_t bytes = 6 * 2048) {
    std::vector<uint8_t> out(bytes, 0);
    store_u32(out.data(), img::kMagicVer2);
    store_u32(out.data() + 4, count);
    for (size_t i = 0; i < entries.size(); ++i) std::copy(entries[i].begin(), entries[i].end(), out.begin() + 8 + 32 * i);
    return out;
}

std::array<uint8_t, 32> raw_entry(uint32_t offset, uint32_t size, std::string_view name, bool terminated = true) {
    std::array<uint8_t, 32> bytes{};
    store_u32(bytes.data(), offset);
    store_u32(bytes.data() + 4, size);
    for (size_t i = 0; i < name.size() && i < 24; ++i) bytes[8 + i] = static_cast<uint8_t>(name[i]);
    if (!terminated) std::fill(bytes.begin() + 8 + static_cast<ptrdiff_t>(name.size()), bytes.end(), uint8_t{'x'});
    return bytes;
}

struct RefusedCase {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* message;
};

TEST(RefusedArchive, IsNeitherEditedNorWrittenTo) {
    const std::vector<RefusedCase> cases{
        {"too short for its header", std::vector<uint8_t>(5, 0), "too short"},
        {"directory past the end of the file", raw_archive({raw_entry(1, 1, "a.dff")}, 1000, 2048), "past the end"},
        {"entry past the end of the file", raw_archive({raw_entry(1, 1, "a.dff"), raw_entry(5, 2, "b.dff")}, 2),
         "past the end of the file"},
        // 0x200000 sectors are 4 GiB: a 32-bit product would wrap to 0.
        {"entry whose byte offset needs 64 bits", raw_archive({raw_entry(0x200000, 1, "far.dff")}, 1),
         "past the end of the file"},
        {"a format mark other than VER2",
         [] {
             auto bytes = raw_archive({raw_entry(1, 1, "a.dff")}, 1);
             store_u32(bytes.data(), 0x31524556);  // "VER1"
             return bytes;
         }(),
         "\"VER1\", not \"VER2\""},
        {"entry over the directory", raw_archive({raw_entry(0, 1, "a.dff")}, 1), "over the header"},
        {"name without its NUL", raw_archive({raw_entry(1, 1, "abcdefghijklmnopqrstuvwx", false)}, 1),
         "no terminating NUL"},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine_test::TestServices env;
        put_file(env.files, kArchive, c.bytes);
        auto archive = ImgArchive::OpenForEditing(env.files, std::u16string(kArchive));
        ASSERT_FALSE(archive);
        EXPECT_NE(archive.error().message.find(c.message), std::string::npos) << archive.error().message;
        EXPECT_NE(archive.error().message.find("cannot be edited"), std::string::npos);
        EXPECT_EQ(file_bytes(env.files, kArchive), c.bytes);
    }
}

// The size of an entry is read as the game reads it: the archive size (the
// 16 bits at offset 6) when it is not 0, else the streaming size (offset
// 4); and every entry is written back as it was.
TEST(ImgDirectory, TheSecondSizeFieldGivesTheSizeWhenItIsNotZero) {
    struct SizeCase {
        const char* name;
        uint16_t streaming;
        uint16_t archived;
        uint32_t size;
    };
    const SizeCase cases[] = {
        {"streaming size only, as this program writes", 3, 0, 3},
        {"archive size beside a streaming size", 5, 2, 2},
        {"archive size only", 0, 4, 4},
        {"the largest size", 0xFFFF, 0, 0xFFFF},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<uint8_t, 32> bytes = raw_entry(7, 0, "sized.dff");
        bytes[4] = static_cast<uint8_t>(c.streaming);
        bytes[5] = static_cast<uint8_t>(c.streaming >> 8);
        bytes[6] = static_cast<uint8_t>(c.archived);
        bytes[7] = static_cast<uint8_t>(c.archived >> 8);
        const ImgEntry entry = decode_img_entry(bytes);
        EXPECT_EQ(entry.Offset, 7u);
        EXPECT_EQ(entry.Size, c.size);
        auto again = encode_img_entry(entry);
        ASSERT_TRUE(again);
        EXPECT_EQ(*again, bytes);
    }
    // A size no entry can state is refused, never cut.
    EXPECT_FALSE(encode_img_entry(ImgEntry{1, 0x10000, "huge.dff", true}));
}

// An archive of another tool whose entries state their size in the second
// field: read, edited and left with its entries as they were.
TEST(ImgEdit, EntriesSizedByTheSecondFieldAreEditedNotRefused) {
    engine_test::TestServices env;
    // a.dff: streaming size 9, archive size 1 (sector 1); b.dff: archive
    // size 2 (sectors 2 and 3). Read as one 32-bit count, both would reach
    // far past the end of the file.
    std::array<uint8_t, 32> a = raw_entry(1, 0, "a.dff");
    a[4] = 9;
    a[6] = 1;
    std::array<uint8_t, 32> b = raw_entry(2, 0, "b.dff");
    b[6] = 2;
    auto bytes = raw_archive({a, b}, 2, 4 * 2048);
    std::fill(bytes.begin() + 2048, bytes.begin() + 4096, 'a');
    std::fill(bytes.begin() + 4096, bytes.end(), 'b');
    put_file(env.files, kArchive, bytes);
    auto archive = open_editing(env.files);
    ASSERT_TRUE(archive);
    EXPECT_EQ(content_of(env.files, kArchive),
              (Content{{"a.dff", std::string(2048, 'a')}, {"b.dff", std::string(4096, 'b')}}));
    ASSERT_TRUE(archive->Add("c.dff", 3, text_writer("ccc")));
    ASSERT_TRUE(archive->Commit());
    const auto after = file_bytes(env.files, kArchive);
    EXPECT_TRUE(std::equal(a.begin(), a.end(), after.begin() + 8));
    EXPECT_TRUE(std::equal(b.begin(), b.end(), after.begin() + 40));
    EXPECT_EQ(content_of(env.files, kArchive).back(), (std::pair<std::string, std::string>("c.dff", padded("ccc"))));
}

// Entries that share sectors (other archive tools leave them so) are read
// and edited; shared sectors are never handed out, and a removal frees only
// sectors no other entry names.
TEST(ImgEdit, EntriesThatShareSectorsAreEditedAndTheirSectorsNeverHandedOut) {
    engine_test::TestServices env;
    // Sectors 1-3 "whole.dff", 2 "part.dff" inside it, 5 "twin1"/"twin2" on
    // one sector, a free sector 4 between, "last.dff" at 6-7 shared with
    // "tail.dff" at 7.
    auto bytes = raw_archive({raw_entry(1, 3, "whole.dff"), raw_entry(2, 1, "part.dff"), raw_entry(5, 1, "twin1.dff"),
                              raw_entry(5, 1, "twin2.dff"), raw_entry(6, 2, "last.dff"), raw_entry(7, 1, "tail.dff")},
                             6, 8 * 2048);
    for (size_t sector = 1; sector < 8; ++sector) {
        std::fill(bytes.begin() + static_cast<ptrdiff_t>(sector * 2048),
                  bytes.begin() + static_cast<ptrdiff_t>((sector + 1) * 2048), static_cast<uint8_t>('0' + sector));
    }
    put_file(env.files, kArchive, bytes);
    const Content before = content_of(env.files, kArchive);
    auto archive = open_editing(env.files);
    ASSERT_TRUE(archive);
    EXPECT_TRUE(img_directory_faults(archive->Directory()).empty());

    // Each gives up only the sectors no other entry names: 1 and 3 of
    // whole.dff (part.dff keeps 2), 6 of last.dff (tail.dff keeps 7).
    for (const char* gone : {"whole.dff", "last.dff"}) {
        ASSERT_TRUE(archive->Remove(*archive->FindLastExact(gone)));
    }
    // Holes: sector 1, sectors 3-4, sector 6. Were sector 2 free, 1-4 would
    // be one hole and the entry would land at 1.
    ASSERT_TRUE(archive->Add("new.dff", 100, text_writer(std::string(100, 'n'))));
    ASSERT_TRUE(archive->Commit());
    EXPECT_EQ(archive->Entries().back().Offset, 3u);
    // Writing over shared sectors would change what the other entry reads.
    EXPECT_FALSE(archive->FitsInPlace(*archive->FindLastExact("twin2.dff"), 10));
    EXPECT_TRUE(archive->FitsInPlace(*archive->FindLastExact("part.dff"), 10));
    // The data still shared stays at the end of the file.
    EXPECT_EQ(file_bytes(env.files, kArchive).size(), 8u * 2048);
    Content expected;
    for (const auto& entry : before) {
        if (entry.first != "whole.dff" && entry.first != "last.dff") expected.push_back(entry);
    }
    expected.emplace_back("new.dff", padded(std::string(100, 'n')));
    EXPECT_EQ(content_of(env.files, kArchive), expected);
}

TEST(ImgDirectory, FaultsOfASoundArchiveAreNone) {
    engine_test::TestServices env;
    put_archive(env.files, kArchive, {{"a.dff", "aaa"}, {"b.txd", std::string(5000, 'b')}, {"empty.dff", ""}});
    auto archive = ImgArchive::OpenForReading(env.files, std::u16string(kArchive));
    ASSERT_TRUE(archive);
    EXPECT_TRUE(img_directory_faults((*archive)->Directory()).empty());
    EXPECT_EQ((*archive)->Entries()[1].Size, 3u);
}

// ---- Edits -----------------------------------------------------------------

TEST(ImgEdit, NewDataNeverLandsOnTheHeaderOrTheGrowingDirectory) {
    engine_test::TestServices env;
    // 63 entries fill sector 0 to byte 2024; a 64th needs sector 1. An
    // empty entry at sector 0 would open a hole over the header if it
    // counted as a block.
    std::vector<ImgItem> items;
    for (int i = 0; i < 63; ++i) items.push_back({"m" + std::to_string(i) + ".dff", std::string(100, 'm')});
    put_archive(env.files, kArchive, items);
    {
        auto archive = open_editing(env.files);
        ASSERT_TRUE(archive);
        // An empty entry whose Offset says 0.
        ASSERT_TRUE(archive->Add("empty.dff", 0, text_writer("")));
        ASSERT_TRUE(archive->Commit());
    }
    {
        auto bytes = file_bytes(env.files, kArchive);
        store_u32(bytes.data() + 8 + 63 * 32, 0);
        put_file(env.files, kArchive, bytes);
        // The first entry leaves (it was moved to the end to make room),
        // back to 63 entries: a hole at sector 1, where the directory grows.
        auto archive = open_editing(env.files);
        ASSERT_TRUE(archive->Remove(0));
        ASSERT_EQ(archive->Entries().size(), 63u);
        ASSERT_EQ(archive->Entries()[0].Offset, 2u);
    }
    const Content before = content_of(env.files, kArchive);
    auto archive = open_editing(env.files);
    ASSERT_TRUE(archive->Add("new.dff", 10, text_writer("0123456789")));
    // Staged: the disk shows nothing of it yet.
    EXPECT_EQ(content_of(env.files, kArchive), before);
    ASSERT_TRUE(archive->Commit());
    const ImgEntry& added = archive->Entries().back();
    EXPECT_GE(added.ByteOffset(), img::directory_end(archive->Entries().size()));
    EXPECT_TRUE(img_directory_faults(archive->Directory()).empty());
    Content after = content_of(env.files, kArchive);
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after.back(), (std::pair<std::string, std::string>("new.dff", padded("0123456789"))));
    after.pop_back();
    EXPECT_EQ(after, before);
}

TEST(ImgEdit, AFullDirectoryMovesTheFirstBlockToTheEnd) {
    engine_test::TestServices env;
    std::vector<ImgItem> items;
    for (int i = 0; i < 63; ++i) items.push_back({"m" + std::to_string(i) + ".dff", std::string(2048, char('a' + i % 26))});
    put_archive(env.files, kArchive, items);
    const Content before = content_of(env.files, kArchive);
    auto archive = open_editing(env.files);
    ASSERT_TRUE(archive->Add("new.dff", 3, text_writer("new")));
    ASSERT_TRUE(archive->Commit());
    // m0 sat at sector 1, where the directory now reaches.
    EXPECT_EQ(archive->Entries()[0].Offset, 64u);
    EXPECT_TRUE(img_directory_faults(archive->Directory()).empty());
    Content after = content_of(env.files, kArchive);
    after.pop_back();
    EXPECT_EQ(after, before);
}

TEST(ImgEdit, AppendsAfterTheLastWholeSectorAndPadsToSectors) {
    engine_test::TestServices env;
    put_archive(env.files, kArchive, {{"a.dff", "aaa"}});
    auto bytes = file_bytes(env.files, kArchive);
    bytes.resize(bytes.size() + 100, 0xEE);  // a partial sector of trailing bytes
    put_file(env.files, kArchive, bytes);
    auto archive = open_editing(env.files);
    ASSERT_TRUE(archive->Add("b.dff", 2049, text_writer(std::string(2049, 'b'))));
    ASSERT_TRUE(archive->Commit());
    EXPECT_EQ(archive->Entries().back().Offset, 3u);
    EXPECT_EQ(archive->Entries().back().Size, 2u);
    EXPECT_EQ(file_bytes(env.files, kArchive).size(), 5u * 2048);
    EXPECT_EQ(content_of(env.files, kArchive).back().second, padded(std::string(2049, 'b')));
}

TEST(ImgEdit, RemovesTheLaterOfTwoEqualNamesAndMarksOnce) {
    engine_test::TestServices env;
    put_archive(env.files, kArchive, {{"twin.dff", "first"}, {"x.dff", "x"}, {"twin.dff", "second"}});
    auto archive = open_editing(env.files);
    const auto later = archive->FindLastExact("twin.dff");
    ASSERT_TRUE(later);
    EXPECT_EQ(*later, 2u);
    EXPECT_FALSE(archive->FindLastExact("TWIN.dff"));
    EXPECT_EQ(archive->FindIgnoreCase("TWIN.DFF"), std::optional<size_t>(0));
    ASSERT_TRUE(archive->Remove(*later));
    EXPECT_EQ(sorted(content_of(env.files, kArchive)),
              sorted({{"twin.dff", padded("first")}, {"x.dff", padded("x")}}));

    auto marked = archive->WriteMetka();
    ASSERT_TRUE(marked);
    EXPECT_TRUE(*marked);
    const auto once = file_bytes(env.files, kArchive);
    auto again = archive->WriteMetka();
    ASSERT_TRUE(again);
    EXPECT_FALSE(*again);
    EXPECT_EQ(file_bytes(env.files, kArchive), once);
    EXPECT_EQ(content_of(env.files, kArchive).back(),
              (std::pair<std::string, std::string>("tessaly.dff", std::string(2048, '\0'))));
}

TEST(ImgEdit, RefusesANameLongerThanTheArchiveHolds) {
    EXPECT_TRUE(img_name_bytes(u"abcdefghijklmnopqrs.dff"));  // 23 bytes
    auto refused = img_name_bytes(u"abcdefghijklmnopqrst.dff");
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().message.find("at most 23"), std::string::npos);
    EXPECT_FALSE(img_name_bytes(u"модель.dff"));
    EXPECT_TRUE(img_name_bytes(u"caf\u00E9.dff"));
}

}  // namespace
}  // namespace brindle::img_test
