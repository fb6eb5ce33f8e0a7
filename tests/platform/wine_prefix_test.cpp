// Finding the Wine prefix a game folder lies in, and its documents folder.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/posix/wine_prefix.h"

namespace brindle {
namespace {

namespace fs = std::filesystem;

class WinePrefixLayout : public testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("brindle-prefix-test-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        root_ = fs::canonical(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    // A prefix as wineboot leaves it: the C: drive, the machine's registry
    // and the drive letters as links.
    fs::path make_prefix(const std::string& name) {
        const fs::path prefix = root_ / name;
        fs::create_directories(prefix / "drive_c" / "Program Files" / "Rockstar Games" / "GTA San Andreas");
        fs::create_directories(prefix / "dosdevices");
        fs::create_directory_symlink("../drive_c", prefix / "dosdevices" / "c:");
        std::ofstream(prefix / "system.reg") << "WINE REGISTRY Version 2\n";
        return prefix;
    }

    fs::path root_;
};

TEST_F(WinePrefixLayout, FindsThePrefixAboveTheGameFolder) {
    const fs::path prefix = make_prefix(".wine");
    const fs::path game = prefix / "drive_c" / "Program Files" / "Rockstar Games" / "GTA San Andreas";
    // A folder named drive_c without the registry beside it is no prefix.
    fs::create_directories(root_ / "copy" / "drive_c" / "Games");
    // A link from the user's folder into the prefix's drive.
    fs::create_directory_symlink(game, root_ / "GTA link");

    const struct {
        fs::path folder;
        std::optional<std::string> prefix;
    } cases[] = {
        {game, prefix.string()},
        {game.string() + "/", prefix.string()},
        {prefix / "drive_c", prefix.string()},
        {prefix, prefix.string()},
        {prefix / "dosdevices" / "c:" / "Program Files" / "Rockstar Games", prefix.string()},
        {root_ / "GTA link", prefix.string()},
        {root_ / "copy" / "drive_c" / "Games", std::nullopt},
        {root_, std::nullopt},
        {root_ / "missing" / "folder", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(find_wine_prefix(c.folder.string()), c.prefix) << c.folder;
    }
}

TEST_F(WinePrefixLayout, DocumentsFolderIsTheWindowsUsersOwn) {
    const fs::path prefix = make_prefix("pfx");
    const fs::path users = prefix / "drive_c" / "users";
    // Nothing there yet: the folder a new prefix has.
    EXPECT_EQ(wine_documents_folder(prefix.string(), "anna"), (users / "anna" / "Documents").string());
    // A prefix made under another user name, with its one user.
    fs::create_directories(users / "Public" / "Documents");
    fs::create_directories(users / "steamuser" / "Documents");
    EXPECT_EQ(wine_documents_folder(prefix.string(), "anna"), (users / "steamuser" / "Documents").string());

    // Older prefixes.
    fs::create_directories(users / "boris" / "My Documents");
    EXPECT_EQ(wine_documents_folder(prefix.string() + "/", "boris"), (users / "boris" / "My Documents").string());

    // A link to the Unix user's folder is taken as the folder.
    fs::create_directories(root_ / "home" / "Documents");
    fs::create_directories(users / "carl");
    fs::create_directory_symlink(root_ / "home" / "Documents", users / "carl" / "Documents");
    EXPECT_EQ(wine_documents_folder(prefix.string(), "carl"), (users / "carl" / "Documents").string());
    EXPECT_FALSE(wine_user_name().empty());
}

TEST(WinePrefixPaths, InsideComparesWholeNames) {
    EXPECT_TRUE(path_is_inside("/home/u/.wine/drive_c", "/home/u/.wine"));
    EXPECT_TRUE(path_is_inside("/home/u/.wine", "/home/u/.wine/"));
    EXPECT_FALSE(path_is_inside("/home/u/.wine2/drive_c", "/home/u/.wine"));
    EXPECT_FALSE(path_is_inside("/home/u", "/home/u/.wine"));
    EXPECT_TRUE(path_is_inside("/x", "/"));
    EXPECT_FALSE(path_is_inside("/x", ""));
}

}  // namespace
}  // namespace brindle
