// What only the fake has: its fault hooks and its one-volume paths.

#include "platform/fake/fake_file_system.h"

#include <gtest/gtest.h>

#include "platform/file_util.h"
#include "platform/sandbox.h"
#include "platform/win_error.h"

namespace brindle {
namespace {

using test::bytes_of;
using test::error_code;
using test::read_text;
using test::write_text;

// Fills 5 of the 8 bytes of capacity, then checks that growth past the capacity is refused as a
// whole, that growth up to it is allowed, that overwriting takes no room, and that deleting a file
// gives its bytes back to the volume.
TEST(FakeFileSystem, CapacityRefusesGrowthWholeAndIsFreedByDeleting) {
    FakeFileSystem fs;
    write_text(fs, u"\\a.bin", "12345");
    fs.set_capacity(8);
    {
        auto file = fs.open(u"\\a.bin", FileAccess::ReadWrite, kShareNone, FileDisposition::OpenExisting);
        ASSERT_TRUE(file);
        ASSERT_TRUE((*file)->seek(0, SeekFrom::End));
        // 5 stored plus 4 written makes 9, one more than the capacity of 8, so the write fails
        // with disk full.
        EXPECT_EQ(error_code((*file)->write(bytes_of("6789"))), win_error::kDiskFull);
        EXPECT_EQ((*file)->size().value_or(0), 5u);  // not even the part that fitted
        // set_size is held to the same limit: 9 bytes is past the capacity of 8.
        EXPECT_EQ(error_code((*file)->set_size(9)), win_error::kDiskFull);
        // 5 plus 3 makes exactly 8, which still fits, so this growth succeeds.
        ASSERT_TRUE((*file)->write(bytes_of("678")));
        // Overwriting needs no room.
        ASSERT_TRUE((*file)->seek(0, SeekFrom::Begin));
        // The 8 bytes land on the 8 already stored, so the size does not change.
        ASSERT_TRUE((*file)->write(bytes_of("abcdefgh")));
    }
    // After the handle closes, the volume counts just the 8 bytes of a.bin.
    EXPECT_EQ(fs.stored_bytes(), 8u);
    auto other = fs.open(u"\\b.bin", FileAccess::Write, kShareNone, FileDisposition::CreateNew);
    ASSERT_TRUE(other);
    // Creating b.bin took no room, but its first byte would make 9 bytes.
    EXPECT_EQ(error_code((*other)->write(bytes_of("x"))), win_error::kDiskFull);
    // The name is matched without case; removing a.bin frees its 8 bytes, and the handle already
    // open on b.bin can then write.
    ASSERT_TRUE(fs.remove_file(u"\\A.BIN"));
    EXPECT_EQ(fs.stored_bytes(), 0u);
    EXPECT_TRUE((*other)->write(bytes_of("x")));
}

TEST(FakeFileSystem, FailOpenAffectsOnePathUntilCleared) {
    FakeFileSystem fs;
    write_text(fs, u"\\data\\..\\game.ini", "x");  // resolves to \game.ini
    // The hook's path is matched after resolving, so a forward slash and another case still name
    // \game.ini.
    fs.fail_open(u"/GAME.ini", win_error::kLockViolation);
    EXPECT_EQ(error_code(fs.open(u"\\game.ini", FileAccess::Read, kShareRead, FileDisposition::OpenExisting)),
              win_error::kLockViolation);
    // Only the hooked path fails; other opens go on as usual.
    EXPECT_TRUE(fs.open(u"\\other.ini", FileAccess::Write, kShareRead, FileDisposition::CreateNew));
    // A code of 0 clears the hook for that path.
    fs.fail_open(u"\\game.ini", 0);
    EXPECT_EQ(read_text(fs, u"\\game.ini"), "x");
}

TEST(FakeFileSystem, PathsShareOneVolumeAndRejectWindowsInvalidNames) {
    FakeFileSystem fs;
    // A new fake starts at the root of its single volume.
    EXPECT_EQ(fs.current_folder().value_or(u""), u"\\");
    // The drive letter names no separate volume: later reads through D: find what was written
    // under C:.
    ASSERT_TRUE(create_folders(fs, u"C:\\Games\\Old"));
    ASSERT_TRUE(fs.set_current_folder(u"/games/old"));
    // The current folder comes back in the stored case, not in the case passed to
    // set_current_folder.
    EXPECT_EQ(fs.current_folder().value_or(u""), u"\\Games\\Old");

    // Resolved from \Games\Old, so the file lands in \Games.
    write_text(fs, u"..\\up.txt", "up");
    EXPECT_EQ(read_text(fs, u"D:/GAMES/UP.TXT"), "up");
    EXPECT_EQ(read_text(fs, u"\\..\\..\\games\\.\\up.txt"), "up");
    // The current folder cannot be removed while it is current.
    EXPECT_EQ(error_code(fs.remove_folder(u"\\Games\\Old")), win_error::kSharingViolation);

    // Each name holds one character that Windows does not allow in a name.
    for (const char16_t* name : {u"a*b", u"a?b", u"\\a:b", u"a|b", u"a<b", u"a\"b", u"a\tb"}) {
        EXPECT_EQ(error_code(fs.open(name, FileAccess::Write, kShareNone, FileDisposition::CreateAlways)),
                  win_error::kInvalidName);
    }
}

TEST(FakeFileSystem, FoldersHoldingOpenFilesCannotMove) {
    FakeFileSystem fs;
    ASSERT_TRUE(create_folders(fs, u"\\a\\b"));
    write_text(fs, u"\\a\\b\\f.txt", "x");
    {
        auto file = fs.open(u"\\a\\b\\f.txt", FileAccess::Read, kShareRead | kShareDelete,
                            FileDisposition::OpenExisting);
        ASSERT_TRUE(file);
        // A folder above an open file cannot be renamed, even though the file shares delete.
        EXPECT_EQ(error_code(fs.rename(u"\\a", u"\\z", false)), win_error::kAccessDenied);
    }
    // Once the file is closed, moving a folder into its own subtree still fails, this time as a
    // sharing violation.
    EXPECT_EQ(error_code(fs.rename(u"\\a", u"\\a\\b\\c", false)), win_error::kSharingViolation);
    EXPECT_TRUE(fs.rename(u"\\a", u"\\z", false));
}

TEST(FakeFileSystem, OpenFilesOutliveTheFileSystem) {
    std::unique_ptr<File> file;
    {
        FakeFileSystem fs;
        auto opened = fs.open(u"\\f.txt", FileAccess::ReadWrite, kShareNone, FileDisposition::CreateNew);
        ASSERT_TRUE(opened);
        // Takes the handle out of the Expected, so it outlives the fake created in this block.
        file = std::move(opened).value();
    }
    // The fake is gone by now, yet the handle still writes and reports its 10 bytes.
    ASSERT_TRUE(file->write(bytes_of("still here")));
    EXPECT_EQ(file->size().value_or(0), 10u);
}

}  // namespace
}  // namespace brindle
