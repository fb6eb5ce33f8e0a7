// What only the POSIX backend has to get right: names resolved without case
// on a file system that keeps names apart by case, and Windows-style roots.

#include "platform/posix/posix_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "base/text.h"
#include "platform/file_util.h"
#include "platform/sandbox.h"
#include "platform/win_error.h"

namespace brindle {
namespace {

using test::error_code;
using test::error_code;
using test::read_text;
using test::write_text;

class PosixFileSystemTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(sandbox_.ready()); }

    // Creates a file with exactly this name, bypassing the backend.
    void create_exactly(std::string_view name, std::string_view text) {
        const std::string path = utf16_to_utf8(sandbox_.root()) + "/" + std::string(name);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << path;
        ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::close(fd);
    }

    test::Sandbox sandbox_{test::Backend::Native};
    PosixFileSystem fs_;
};

TEST_F(PosixFileSystemTest, AnExactNameWinsOverOthersEqualWithoutCase) {
    create_exactly("readme.txt", "lower");
    create_exactly("README.txt", "upper");
    EXPECT_EQ(read_text(fs_, sandbox_.path("readme.txt")), "lower");
    EXPECT_EQ(read_text(fs_, sandbox_.path("README.txt")), "upper");
    // No exact match: the first name in byte order.
    EXPECT_EQ(read_text(fs_, sandbox_.path("ReadMe.TXT")), "upper");
    // The existing file is what CreateNew collides with.
    auto created = fs_.open(sandbox_.path("Readme.txt"), FileAccess::Write, kShareNone, FileDisposition::CreateNew);
    EXPECT_EQ(error_code(created), win_error::kFileExists);
}

// Names looked up without case come from a kept listing of the folder; the
// service's own changes keep it right at once, and a change by another
// program shows as soon as the folder's times differ.
TEST_F(PosixFileSystemTest, LookupsWithoutCaseFollowEveryChangeOfTheFolder) {
    const auto exists = [&](std::string_view name) { return file_exists(fs_, sandbox_.path(name)); };
    EXPECT_FALSE(exists("DATA.TXT"));  // the listing is made here
    write_text(fs_, sandbox_.path("data.txt"), "one");
    EXPECT_TRUE(exists("DATA.TXT"));
    ASSERT_TRUE(fs_.rename(sandbox_.path("Data.txt"), sandbox_.path("Moved.TXT"), false));
    EXPECT_FALSE(exists("DATA.TXT"));
    EXPECT_EQ(read_text(fs_, sandbox_.path("moved.txt")), "one");
    ASSERT_TRUE(fs_.create_folder(sandbox_.path("Sub")));
    EXPECT_TRUE(folder_exists(fs_, sandbox_.path("SUB")));
    ASSERT_TRUE(fs_.remove_folder(sandbox_.path("sub")));
    EXPECT_FALSE(folder_exists(fs_, sandbox_.path("SUB")));
    ASSERT_TRUE(fs_.remove_file(sandbox_.path("MOVED.txt")));
    EXPECT_FALSE(exists("moved.txt"));

    // Another program adds a name; the folder's times are set apart from
    // those of the listing, as any later tick of the clock would.
    create_exactly("Other.txt", "other");
    const std::string folder = utf16_to_utf8(sandbox_.root());
    const timespec times[2] = {{1000, 0}, {1000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, folder.c_str(), times, 0), 0);
    EXPECT_EQ(read_text(fs_, sandbox_.path("OTHER.TXT")), "other");
}

TEST_F(PosixFileSystemTest, CopyFromMovesBytesBetweenFilesFromTheirPositions) {
    write_text(fs_, sandbox_.path("source.bin"), "0123456789");
    auto source = fs_.open(sandbox_.path("source.bin"), FileAccess::Read, kShareRead, FileDisposition::OpenExisting);
    auto target = fs_.open(sandbox_.path("target.bin"), FileAccess::Write, kShareNone, FileDisposition::CreateNew);
    ASSERT_TRUE(source && target);
    ASSERT_TRUE((*source)->seek(2, SeekFrom::Begin));
    ASSERT_TRUE((*target)->write(std::vector<uint8_t>{'>'}));
    EXPECT_EQ((*target)->copy_from(**source, 5).value_or(0), 5u);
    EXPECT_EQ((*source)->position().value_or(0), 7u);
    EXPECT_EQ((*target)->copy_from(**source, 100).value_or(0), 3u);
    EXPECT_EQ((*target)->copy_from(**source, 100).value_or(9), 0u);  // the end of the source
    target->reset();
    EXPECT_EQ(read_text(fs_, sandbox_.path("target.bin")), ">23456789");
    // A file opened only for reading cannot be copied into.
    EXPECT_EQ(error_code((*source)->copy_from(**source, 1)), win_error::kNotSupported);
}

TEST_F(PosixFileSystemTest, BackslashRootedPathsStartAtTheRoot) {
    create_exactly("file.txt", "text");
    std::u16string windows_style = sandbox_.path("FILE.TXT");
    for (auto& c : windows_style)
        if (c == u'/') c = u'\\';
    ASSERT_EQ(windows_style.front(), u'\\');
    EXPECT_EQ(read_text(fs_, windows_style), "text");
}

TEST_F(PosixFileSystemTest, ReadOnlyIsTheOwnersWritePermission) {
    create_exactly("f.txt", "x");
    const std::string path = utf16_to_utf8(sandbox_.root()) + "/f.txt";
    ASSERT_TRUE(fs_.set_attributes(sandbox_.path("F.TXT"), file_attr::kReadOnly));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0222, 0u);
    ASSERT_TRUE(fs_.set_attributes(sandbox_.path("f.txt"), file_attr::kNormal));
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_NE(info.st_mode & S_IWUSR, 0u);
}

// '\' separates names in the paths the engine uses, so a name holding one
// cannot be addressed: a listing says so rather than hand out a name that
// leads somewhere else.
TEST_F(PosixFileSystemTest, AListingHoldingANameWithABackslashIsReported) {
    create_exactly("plain.txt", "text");
    create_exactly("a\\b.txt", "hidden");
    auto listed = fs_.list_folder(sandbox_.root());
    ASSERT_FALSE(listed);
    EXPECT_EQ(listed.error().code, win_error::kInvalidName);
    EXPECT_NE(listed.error().message.find("a\\b.txt"), std::string::npos) << listed.error().message;
    EXPECT_NE(listed.error().message.find("backslash"), std::string::npos) << listed.error().message;
    // The sandbox is cleaned up through listings too.
    ::unlink((utf16_to_utf8(sandbox_.root()) + "/a\\b.txt").c_str());
}

TEST_F(PosixFileSystemTest, SymbolicLinksCarryTheReparsePointBitForThemselves) {
    ASSERT_TRUE(fs_.create_folder(sandbox_.path("real")));
    create_exactly("file.txt", "text");
    const std::string root = utf16_to_utf8(sandbox_.root());
    ASSERT_EQ(::symlink((root + "/real").c_str(), (root + "/folder-link").c_str()), 0);
    ASSERT_EQ(::symlink((root + "/file.txt").c_str(), (root + "/file-link").c_str()), 0);
    ASSERT_EQ(::symlink((root + "/gone").c_str(), (root + "/dangling").c_str()), 0);

    auto folder = fs_.attributes(sandbox_.path("FOLDER-LINK"));
    ASSERT_TRUE(folder);
    EXPECT_EQ(*folder & (file_attr::kDirectory | file_attr::kReparsePoint),
              file_attr::kDirectory | file_attr::kReparsePoint);
    auto file = fs_.attributes(sandbox_.path("file-link"));
    ASSERT_TRUE(file);
    EXPECT_NE(*file & file_attr::kReparsePoint, 0u);
    EXPECT_EQ(*fs_.attributes(sandbox_.path("real")) & file_attr::kReparsePoint, 0u);
    EXPECT_EQ(*fs_.attributes(sandbox_.path("file.txt")) & file_attr::kReparsePoint, 0u);

    auto listed = fs_.list_folder(sandbox_.root());
    ASSERT_TRUE(listed);
    for (const FolderEntry& entry : *listed) {
        const bool is_link = entry.name == u"folder-link" || entry.name == u"file-link" || entry.name == u"dangling";
        EXPECT_EQ((entry.attributes & file_attr::kReparsePoint) != 0, is_link) << utf16_to_utf8(entry.name);
        if (entry.name == u"folder-link") {
            EXPECT_TRUE(entry.is_folder);
        }
    }

    // Deleting a link removes the link alone, as on Windows: a file link as a
    // file, a folder link as a folder; a dangling link can still be deleted.
    EXPECT_TRUE(fs_.remove_file(sandbox_.path("file-link")));
    EXPECT_TRUE(fs_.remove_file(sandbox_.path("dangling")));
    EXPECT_EQ(error_code(fs_.remove_file(sandbox_.path("folder-link"))), win_error::kAccessDenied);
    EXPECT_TRUE(fs_.remove_folder(sandbox_.path("folder-link")));
    EXPECT_EQ(read_text(fs_, sandbox_.path("file.txt")), "text");
    EXPECT_TRUE(*fs_.attributes(sandbox_.path("real")) & file_attr::kDirectory);
}

}  // namespace
}  // namespace brindle
