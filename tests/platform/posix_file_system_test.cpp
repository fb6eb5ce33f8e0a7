// What only the POSIX backend has to get right: names resolved without case
// on a file system that keeps names apart by case, Windows-style roots, and
// links: a confined folder is walked level by level without passing one,
// and an open folder is walked by name.

#include "platform/posix/posix_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "base/text.h"
#include "platform/file_util.h"
#include "platform/sandbox.h"
#include "platform/win_error.h"

namespace brindle {
namespace {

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

// What a folder holds, to tell that nothing in it changed: each entry with
// its content ("<folder>", or "-> target" for a link) and permissions.
std::map<std::string, std::string> contents(const std::filesystem::path& folder) {
    std::map<std::string, std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        std::string what;
        if (entry.is_symlink()) {
            what = "-> " + std::filesystem::read_symlink(entry.path()).string();
        } else if (entry.is_directory()) {
            what = "<folder>";
        } else {
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            what = bytes.str();
        }
        what += " " + std::to_string(static_cast<unsigned>(entry.symlink_status().permissions()));
        found[std::filesystem::relative(entry.path(), folder).string()] = what;
    }
    return found;
}

// A game folder beside a folder outside it, each with data in it, the game
// folder confined as an installer confines it.
class ConfinedFolderTest : public PosixFileSystemTest {
protected:
    void SetUp() override {
        PosixFileSystemTest::SetUp();
        root_ = utf16_to_utf8(sandbox_.root());
        for (const char* folder : {"game/data/sub", "game/sub", "outside/sub"})
            std::filesystem::create_directories(root_ / folder);
        for (const char* file : {"game/data/x.txt", "game/y.txt", "outside/x.txt", "outside/sub/z.txt"})
            std::ofstream(root_ / file) << file;
        game_ = sandbox_.path("game");
        fs_.confine(game_);
    }
    void TearDown() override {
        fs_.release(game_);
        // Links and all, before the sandbox goes through what is left.
        for (const auto& entry : std::filesystem::directory_iterator(root_)) std::filesystem::remove_all(entry.path());
    }
    // Another program puts a link in the place of `folder` (in the game
    // folder), leading outside.
    void swap_for_link(const char* folder, const char* target = "outside") {
        std::filesystem::rename(root_ / folder, root_ / (std::string(folder) + ".moved"));
        std::filesystem::create_symlink(root_ / target, root_ / folder);
    }
    std::u16string at(std::string_view relative) const { return sandbox_.path(relative); }

    std::filesystem::path root_;
    std::u16string game_;
};

using Call = std::function<uint32_t(FileSystem&, const std::function<std::u16string(std::string_view)>&)>;

uint32_t open_code(FileSystem& fs, const std::u16string& path, FileAccess access, FileDisposition disposition) {
    auto file = fs.open(path, access, kShareRead, disposition);
    if (file) (void)(*file)->write(test::bytes_of("written"));
    return error_code(file);
}

// Every call that can be made on a path, each on one below the swapped
// "data" folder.
const std::pair<const char*, Call> kCallsBelowData[] = {
    {"open to replace",
     [](FileSystem& fs, const auto& at) {
         return open_code(fs, at("game/data/x.txt"), FileAccess::Write, FileDisposition::CreateAlways);
     }},
    {"open to create",
     [](FileSystem& fs, const auto& at) {
         return open_code(fs, at("game/data/new.txt"), FileAccess::Write, FileDisposition::CreateNew);
     }},
    {"open or create",
     [](FileSystem& fs, const auto& at) {
         return open_code(fs, at("game/data/x.txt"), FileAccess::ReadWrite, FileDisposition::OpenAlways);
     }},
    {"open to truncate",
     [](FileSystem& fs, const auto& at) {
         return open_code(fs, at("game/data/x.txt"), FileAccess::Write, FileDisposition::TruncateExisting);
     }},
    {"open to read",
     [](FileSystem& fs, const auto& at) {
         return open_code(fs, at("game/data/x.txt"), FileAccess::Read, FileDisposition::OpenExisting);
     }},
    {"attributes", [](FileSystem& fs, const auto& at) { return error_code(fs.attributes(at("game/data/x.txt"))); }},
    {"set attributes",
     [](FileSystem& fs, const auto& at) {
         return error_code(fs.set_attributes(at("game/data/x.txt"), file_attr::kReadOnly));
     }},
    {"delete", [](FileSystem& fs, const auto& at) { return error_code(fs.remove_file(at("game/data/x.txt"))); }},
    {"move out",
     [](FileSystem& fs, const auto& at) {
         return error_code(fs.rename(at("game/data/x.txt"), at("game/moved.txt"), false));
     }},
    {"move in",
     [](FileSystem& fs, const auto& at) {
         return error_code(fs.rename(at("game/y.txt"), at("game/data/x.txt"), true));
     }},
    {"create a folder",
     [](FileSystem& fs, const auto& at) { return error_code(fs.create_folder(at("game/data/made"))); }},
    {"remove a folder",
     [](FileSystem& fs, const auto& at) { return error_code(fs.remove_folder(at("game/data/sub"))); }},
    {"list", [](FileSystem& fs, const auto& at) { return error_code(fs.list_folder(at("game/data/sub"))); }},
    {"flush a folder",
     [](FileSystem& fs, const auto& at) { return error_code(fs.flush_folder(at("game/data/sub"))); }},
    {"flush files",
     [](FileSystem& fs, const auto& at) {
         const std::u16string file = at("game/data/x.txt");
         return error_code(fs.flush_files(std::span(&file, 1)));
     }},
    {"open for a walk",
     [](FileSystem& fs, const auto& at) { return error_code(fs.open_folder(at("game/data/sub"))); }},
};

// A folder swapped for a link after the installer looked at it: whatever
// the call, it does not pass the link, and nothing outside changes.
TEST_F(ConfinedFolderTest, AFolderSwappedForALinkAfterTheLookIsRefusedAtTheUse) {
    const auto at = [this](std::string_view relative) { return this->at(relative); };
    for (const auto& [name, call] : kCallsBelowData) {
        SCOPED_TRACE(name);
        const auto before = contents(root_ / "outside");
        auto looked = fs_.attributes(at("game/data"));
        ASSERT_TRUE(looked);
        ASSERT_EQ(*looked & file_attr::kReparsePoint, 0u);
        swap_for_link("game/data");
        EXPECT_EQ(call(fs_, at), win_error::kStoppedOnSymlink);
        EXPECT_EQ(contents(root_ / "outside"), before);
        std::filesystem::remove(root_ / "game/data");
        std::filesystem::rename(root_ / "game/data.moved", root_ / "game/data");
    }
    // The same calls outside a confined folder pass links, as before.
    fs_.release(game_);
    swap_for_link("game/data");
    EXPECT_EQ(test::read_text(fs_, at("game/data/x.txt")), "outside/x.txt");
    fs_.confine(game_);
}

// A link as the last name is looked at and removed, but nothing is opened,
// created, truncated, written over or changed through it.
TEST_F(ConfinedFolderTest, ALinkAsTheLastNameIsNeverUsedThroughButCanBeRemoved) {
    std::filesystem::create_symlink(root_ / "outside/x.txt", root_ / "game/file-link");
    std::filesystem::create_symlink(root_ / "outside/none.txt", root_ / "game/dangling");
    std::filesystem::create_symlink(root_ / "outside", root_ / "game/folder-link");
    const auto before = contents(root_ / "outside");
    using D = FileDisposition;
    for (const char* link : {"game/file-link", "game/dangling"}) {
        SCOPED_TRACE(link);
        for (const D disposition : {D::CreateAlways, D::OpenAlways, D::TruncateExisting, D::OpenExisting}) {
            EXPECT_EQ(open_code(fs_, at(link), FileAccess::Write, disposition), win_error::kStoppedOnSymlink);
        }
        EXPECT_EQ(open_code(fs_, at(link), FileAccess::Read, D::OpenExisting), win_error::kStoppedOnSymlink);
        EXPECT_EQ(error_code(fs_.set_attributes(at(link), file_attr::kReadOnly)), win_error::kStoppedOnSymlink);
        EXPECT_EQ(error_code(fs_.rename(at("game/y.txt"), at(link), true)), win_error::kStoppedOnSymlink);
        auto attributes = fs_.attributes(at(link));
        ASSERT_TRUE(attributes);
        EXPECT_NE(*attributes & file_attr::kReparsePoint, 0u);
    }
    EXPECT_EQ(error_code(fs_.list_folder(at("game/folder-link"))), win_error::kStoppedOnSymlink);
    EXPECT_EQ(error_code(fs_.flush_folder(at("game/folder-link"))), win_error::kStoppedOnSymlink);
    EXPECT_EQ(error_code(fs_.open_folder(at("game/folder-link"))), win_error::kStoppedOnSymlink);
    EXPECT_EQ(contents(root_ / "outside"), before);

    EXPECT_TRUE(fs_.remove_file(at("game/file-link")));
    EXPECT_TRUE(fs_.remove_file(at("game/dangling")));
    EXPECT_TRUE(fs_.remove_folder(at("game/folder-link")));
    EXPECT_EQ(contents(root_ / "outside"), before);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(root_ / "game/file-link")));
    // The confined folder itself may be a link: the player chose it.
    std::filesystem::create_symlink(root_ / "game", root_ / "chosen");
    const std::u16string chosen = at("chosen");
    fs_.confine(chosen);
    EXPECT_EQ(test::read_text(fs_, at("chosen/y.txt")), "game/y.txt");
    fs_.release(chosen);
}

// Names are looked up without case below a confined folder as anywhere.
TEST_F(ConfinedFolderTest, NamesBelowAConfinedFolderAreFoundWithoutCase) {
    EXPECT_EQ(test::read_text(fs_, at("game/DATA/X.TXT")), "game/data/x.txt");
    ASSERT_TRUE(fs_.rename(at("game/Data/X.txt"), at("game/DATA/New.txt"), false));
    EXPECT_TRUE(std::filesystem::exists(root_ / "game/data/New.txt"));
}

// A walk holds each folder open: what it meets is named relative to the
// folder it opened, so a swap above or in the folder leads it nowhere else.
TEST_F(ConfinedFolderTest, AWalkGoesByNameInTheFolderItHoldsOpen) {
    auto walked = fs_.open_folder(at("game/data"));
    ASSERT_TRUE(walked) << walked.error().message;
    Folder& data = **walked;
    swap_for_link("game/data");
    // Still the game's folder, though its name now leads outside.
    auto listed = data.list();
    ASSERT_TRUE(listed);
    std::vector<std::u16string> names;
    for (const FolderEntry& entry : *listed) names.push_back(entry.name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::u16string>{u"sub", u"x.txt"}));
    // A subfolder swapped for a link is refused, not opened.
    std::filesystem::rename(root_ / "game/data.moved/sub", root_ / "game/data.moved/sub.moved");
    std::filesystem::create_symlink(root_ / "outside/sub", root_ / "game/data.moved/sub");
    EXPECT_EQ(error_code(data.open_folder(u"sub")), win_error::kStoppedOnSymlink);
    EXPECT_EQ(error_code(data.set_attributes(u"sub", file_attr::kReadOnly)), win_error::kStoppedOnSymlink);
    // Removing it removes the link; a name that is no single name is refused.
    EXPECT_TRUE(data.remove_folder(u"sub"));
    for (const std::u16string_view name : {u"..", u".", u"", u"..\\outside", u"sub.moved/../x.txt"}) {
        EXPECT_EQ(error_code(data.remove_file(name)), win_error::kInvalidName) << utf16_to_utf8(name);
    }
    ASSERT_TRUE(data.remove_file(u"x.txt"));
    EXPECT_FALSE(std::filesystem::exists(root_ / "game/data.moved/x.txt"));
    EXPECT_TRUE(std::filesystem::exists(root_ / "outside/x.txt"));
    EXPECT_TRUE(std::filesystem::exists(root_ / "outside/sub/z.txt"));
}

}  // namespace
}  // namespace brindle
