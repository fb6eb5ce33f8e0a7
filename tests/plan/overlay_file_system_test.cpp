// The overlay keeps every change in memory: the file system below stays as
// it was, and the overlay shows the changed state through every call.

#include "platform/overlay_file_system.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/fake/fake_file_system.h"
#include "platform/file_util.h"
#include "platform/sandbox.h"
#include "platform/win_error.h"

namespace brindle {
namespace {

using test::bytes_of;
using test::error_code;
using test::read_text;
using test::write_text;

// Reads a whole file of up to 1 << 20 bytes, which is enough for the 200000-byte image below. A
// failed read fails the test and yields an empty string.
std::string whole(FileSystem& fs, std::u16string_view path) {
    auto bytes = read_file(fs, path, 1 << 20);
    EXPECT_TRUE(bytes);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// Lists a folder's names sorted, with a trailing backslash on folders, so comparisons ignore
// listing order and still tell files from folders.
std::vector<std::u16string> names(FileSystem& fs, std::u16string_view folder) {
    std::vector<std::u16string> listed;
    auto entries = fs.list_folder(folder);
    EXPECT_TRUE(entries);
    if (!entries) return listed;
    for (const FolderEntry& entry : *entries) listed.push_back(entry.name + (entry.is_folder ? u"\\" : u""));
    std::sort(listed.begin(), listed.end());
    return listed;
}

class OverlayFileSystemTest : public ::testing::Test {
protected:
    // Every test starts from this real tree: \game holding gta_sa.exe and data\handling.cfg.
    void SetUp() override {
        ASSERT_TRUE(real.create_folder(u"\\game"));
        ASSERT_TRUE(real.create_folder(u"\\game\\data"));
        write_text(real, u"\\game\\data\\handling.cfg", "old handling");
        write_text(real, u"\\game\\gta_sa.exe", "exe");
    }

    FakeFileSystem real;
    // The overlay wraps real, so it must be declared after it, because members are built in
    // declaration order.
    OverlayFileSystem overlay{real};
};

// Writing HANDLING.cfg replaces handling.cfg, so names match regardless of case, and a path
// written with forward slashes reads the same file. A rename can move a file into a folder that
// exists only in the overlay.
TEST_F(OverlayFileSystemTest, ChangesShowInTheOverlayAndNeverBelow) {
    write_text(overlay, u"\\game\\data\\HANDLING.cfg", "new handling");
    write_text(overlay, u"\\game\\data\\new.txt", "added");
    ASSERT_TRUE(overlay.create_folder(u"\\game\\mods"));
    ASSERT_TRUE(overlay.rename(u"\\game\\data\\new.txt", u"\\game\\mods\\moved.txt", false));
    ASSERT_TRUE(overlay.remove_file(u"\\game\\gta_sa.exe"));

    EXPECT_EQ(read_text(overlay, u"\\game\\data\\handling.cfg"), "new handling");
    EXPECT_EQ(read_text(overlay, u"/game/mods/moved.txt"), "added");
    EXPECT_EQ(names(overlay, u"\\game"), (std::vector<std::u16string>{u"data\\", u"mods\\"}));
    EXPECT_EQ(names(overlay, u"\\game\\data"), (std::vector<std::u16string>{u"handling.cfg"}));
    // A file removed in the overlay reports file-not-found, even though it still exists below.
    EXPECT_EQ(error_code(overlay.attributes(u"\\game\\gta_sa.exe")), win_error::kFileNotFound);

    // Everything below is still as SetUp left it.
    EXPECT_EQ(read_text(real, u"\\game\\data\\handling.cfg"), "old handling");
    EXPECT_EQ(read_text(real, u"\\game\\gta_sa.exe"), "exe");
    EXPECT_EQ(names(real, u"\\game"), (std::vector<std::u16string>{u"data\\", u"gta_sa.exe"}));
    EXPECT_EQ(names(real, u"\\game\\data"), (std::vector<std::u16string>{u"handling.cfg"}));
}

// A write into an existing file copies that file into the overlay and leaves the real bytes
// untouched.
TEST_F(OverlayFileSystemTest, CopiesOnWriteAndRemembersWhatWasWritten) {
    std::string big(200000, 'a');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
    write_text(real, u"\\game\\big.img", big);
    {
        auto file = overlay.open(u"\\game\\big.img", FileAccess::ReadWrite, kShareRead, FileDisposition::OpenExisting);
        ASSERT_TRUE(file);
        ASSERT_TRUE((*file)->seek(100000, SeekFrom::Begin));
        ASSERT_TRUE((*file)->write(bytes_of("XYZ")));
    }
    std::string expected = big;
    expected.replace(100000, 3, "XYZ");
    const std::string seen = whole(overlay, u"\\game\\big.img");
    ASSERT_EQ(seen.size(), expected.size());
    // mismatch returning the end means every byte matches; on failure this reports the first
    // differing offset instead of printing 200000-byte strings.
    EXPECT_EQ(std::mismatch(seen.begin(), seen.end(), expected.begin()).first - seen.begin(),
              static_cast<std::ptrdiff_t>(seen.size()));
    EXPECT_TRUE(whole(real, u"\\game\\big.img") == big);

    const auto entries = overlay.Entries();
    ASSERT_EQ(entries.size(), 1u);
    // Written ranges are half-open byte spans, so three bytes written at 100000 are recorded as
    // {100000, 100003}.
    EXPECT_EQ(entries[0].written, (std::vector<std::pair<uint64_t, uint64_t>>{{100000, 100003}}));
    EXPECT_FALSE(entries[0].truncated);

    // Cut short and grown again, the file reads zeros where the old bytes
    // were.
    {
        auto file = overlay.open(u"\\game\\big.img", FileAccess::ReadWrite, kShareRead, FileDisposition::OpenExisting);
        ASSERT_TRUE(file);
        ASSERT_TRUE((*file)->set_size(10));
        ASSERT_TRUE((*file)->set_size(70000));
    }
    const std::string regrown = whole(overlay, u"\\game\\big.img");
    // Shrinking to 10 bytes discards the old content. Growing back to 70000 gives the first 10
    // bytes followed by 69990 zeros, and the entry is marked truncated.
    EXPECT_TRUE(regrown == big.substr(0, 10) + std::string(70000 - 10, '\0'));
    EXPECT_TRUE(overlay.Entries()[0].truncated);
}

// Removing a folder hides what was below it. Once made again, the folder lists empty and the real
// handling.cfg does not reappear, although it still exists below.
TEST_F(OverlayFileSystemTest, AFolderRemovedAndMadeAgainIsEmpty) {
    ASSERT_TRUE(overlay.remove_file(u"\\game\\data\\handling.cfg"));
    ASSERT_TRUE(overlay.remove_folder(u"\\game\\data"));
    // A removed folder reports path-not-found, not file-not-found.
    EXPECT_EQ(error_code(overlay.list_folder(u"\\game\\data")), win_error::kPathNotFound);
    ASSERT_TRUE(overlay.create_folder(u"\\game\\data"));
    EXPECT_TRUE(names(overlay, u"\\game\\data").empty());
    EXPECT_EQ(error_code(overlay.attributes(u"\\game\\data\\handling.cfg")), win_error::kFileNotFound);
    EXPECT_EQ(read_text(real, u"\\game\\data\\handling.cfg"), "old handling");
}

// Errors carry the same Windows codes the file system below would give. The cases are a missing
// file, a missing parent folder, CreateNew on an existing file, a rename onto an existing file
// with false as its last argument, removing a non-empty folder, and creating a folder that exists.
TEST_F(OverlayFileSystemTest, FailsAsTheFileSystemBelowWould) {
    EXPECT_EQ(error_code(overlay.open(u"\\game\\none.txt", FileAccess::Read, kShareRead, FileDisposition::OpenExisting)),
              win_error::kFileNotFound);
    EXPECT_EQ(error_code(overlay.open(u"\\game\\no\\new.txt", FileAccess::Write, kShareRead,
                                      FileDisposition::CreateAlways)),
              win_error::kPathNotFound);
    EXPECT_EQ(error_code(overlay.open(u"\\game\\gta_sa.exe", FileAccess::Write, kShareRead,
                                      FileDisposition::CreateNew)),
              win_error::kFileExists);
    EXPECT_EQ(error_code(overlay.rename(u"\\game\\gta_sa.exe", u"\\game\\data\\handling.cfg", false)),
              win_error::kAlreadyExists);
    EXPECT_EQ(error_code(overlay.remove_folder(u"\\game\\data")), win_error::kDirNotEmpty);
    EXPECT_EQ(error_code(overlay.create_folder(u"\\game\\data")), win_error::kAlreadyExists);
    // The read-only attribute set in the overlay blocks removal there, while the real file keeps
    // its own attributes.
    ASSERT_TRUE(overlay.set_attributes(u"\\game\\gta_sa.exe", file_attr::kReadOnly));
    EXPECT_EQ(error_code(overlay.remove_file(u"\\game\\gta_sa.exe")), win_error::kAccessDenied);
    EXPECT_EQ(real.attributes(u"\\game\\gta_sa.exe").value() & file_attr::kReadOnly, 0u);
}

}  // namespace
}  // namespace brindle
