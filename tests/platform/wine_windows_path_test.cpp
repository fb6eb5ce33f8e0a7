// The Windows path a program in a Wine prefix sees for a Unix path.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/posix/wine_windows_path.h"

namespace brindle {
namespace {

namespace fs = std::filesystem;

TEST(WineWindowsPath, NamesThePathByTheDriveWithTheLongestTarget) {
    fs::path root = fs::temp_directory_path() / ("brindle-winpath-test-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    root = fs::canonical(root);
    const fs::path prefix = root / "pfx";
    fs::create_directories(prefix / "drive_c" / "Games" / "GTA");
    fs::create_directories(prefix / "dosdevices");
    fs::create_directories(root / "media" / "Games");
    fs::create_directory_symlink("../drive_c", prefix / "dosdevices" / "c:");
    fs::create_directory_symlink("/", prefix / "dosdevices" / "z:");
    fs::create_directory_symlink(root / "media", prefix / "dosdevices" / "d:");
    // A raw device entry is no drive.
    fs::create_symlink("/dev/null", prefix / "dosdevices" / "d::");
    // The prefix reached through a link, as ~/.wine often is.
    fs::create_directory_symlink(prefix, root / "linked");

    const std::string p = prefix.string();
    const std::string r = root.string();
    const struct {
        std::string path;
        std::optional<std::string> windows;
    } cases[] = {
        {p + "/drive_c/Games/GTA/", "C:\\Games\\GTA\\"},
        {p + "/drive_c/Games/GTA", "C:\\Games\\GTA"},
        {p + "/drive_c/Games//GTA//", "C:\\Games\\GTA\\"},
        {p + "/drive_c/", "C:\\"},
        {p + "/drive_c", "C:\\"},
        // Not there yet: named by its deepest existing folder.
        {p + "/drive_c/Games/New Game/", "C:\\Games\\New Game\\"},
        {p + "/dosdevices/c:/Games/GTA/", "C:\\Games\\GTA\\"},
        {r + "/linked/drive_c/Games/GTA/", "C:\\Games\\GTA\\"},
        // Under d: and z: both: the longer target wins.
        {r + "/media/Games/", "D:\\Games\\"},
        {r + "/other/", "Z:" + std::string(r.begin(), r.end()) + "\\other\\"},
        {"relative/path", std::nullopt},
        {"", std::nullopt},
    };
    for (auto c : cases) {
        if (c.windows && c.windows->starts_with("Z:")) {
            for (char& ch : *c.windows) ch = ch == '/' ? '\\' : ch;
        }
        EXPECT_EQ(wine_windows_path(p, c.path), c.windows) << c.path;
    }

    // Without z: a path outside every drive has no Windows name.
    fs::remove(prefix / "dosdevices" / "z:");
    EXPECT_EQ(wine_windows_path(p, r + "/other/"), std::nullopt);
    // A prefix without dosdevices (not booted yet) names nothing.
    EXPECT_EQ(wine_windows_path(r + "/media", r + "/media/Games/"), std::nullopt);
    fs::remove_all(root);
}

}  // namespace
}  // namespace brindle
