// One installation and its uninstall on the system's real file service, in
// a folder of its own: staged writes, renames over existing files and
// folder flushes as the disk does them.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "actions/actions_test_support.h"
#include "base/path.h"
#include "platform/fake/fake_dialogs.h"
#include "platform/fake/fake_self_delete.h"
#include "platform/fake/fake_shell.h"
#include "platform/file_util.h"
#include "platform/native_file_system.h"

namespace brindle::actions_test {
namespace {

// Each instance makes a new folder under the system's temporary directory and names it from the
// steady clock's tick count, so tests that run one after another get different folders. The
// destructor removes the folder and everything in it.
class TempFolder {
public:
    TempFolder() {
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        path_ = std::filesystem::temp_directory_path() / ("brindle-actions-" + std::to_string(stamp));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        // The error_code overload of remove_all reports a failed cleanup instead of throwing. A
        // destructor that throws ends the program, because destructors are noexcept by default.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::u16string path(std::u16string_view name) const { return path_join(path_.u16string(), name); }

private:
    std::filesystem::path path_;
};

// The package overwrites one existing file, adds a file of just over 3 MiB below a folder with a
// non-ASCII name, and deletes readme.txt. Running the uninstaller it wrote must then return the
// game folder to its first snapshot, apart from the uninstaller itself.
TEST(NativeInstall, InstallsAndUninstallsOnTheRealFileSystem) {
    TempFolder temp;
    const std::unique_ptr<FileSystem> files = make_native_file_system();
    FakeDialogs dialogs;
    // The shell is rooted at a Documents folder inside the temporary folder, so every path the run
    // touches stays under one folder that the destructor removes.
    FakeShell shell(temp.path(u"Documents"), files.get());
    FakeSelfDelete selfDelete;
    const std::u16string game = temp.path(u"game");
    engine_test::put_file(*files, path_join(game, u"data\\handling.cfg"), "original handling");
    engine_test::put_file(*files, path_join(game, u"readme.txt"), "original readme");
    // The folder that will hold the uninstaller is created before the snapshot. That makes it part
    // of the state the uninstall has to restore.
    ASSERT_TRUE(create_folders(*files, path_join(game, u"Tessaly")));
    const Snapshot before = engine_test::snapshot(*files, game);

    PackagePlan plan;
    // The second file is 3 * 1024 * 1024 + 7 = 3145735 bytes, not a round size, and its size is
    // checked exactly after the install.
    plan.records = {copy_record({{"data\\handling.cfg", "modded handling", ""},
                                 {"Новое\\cars\\car.dff", pattern_text(3 * 1024 * 1024 + 7, 5), ""}}),
                    delete_record({{u"readme.txt", u""}})};
    const std::u16string package = temp.path(u"mod.exe");
    engine_test::put_file(*files, package, engine_test::build_package(plan).bytes);
    const std::u16string uninstaller = path_join(game, u"Tessaly\\uninstall.exe");
    const EngineServices services{*files, dialogs, shell, selfDelete};
    {
        Installer installer(services, package);
        installer.manager.wGamePath(game);
        installer.manager.SetUninstallFile(uninstaller);
        // If the run fails, the manager's last error message is printed with the assertion.
        ASSERT_EQ(installer.Run(), RunOutcome::Completed) << installer.manager.LastError().message;
    }
    EXPECT_EQ(engine_test::file_text(*files, path_join(game, u"data\\handling.cfg")), "modded handling");
    EXPECT_EQ(engine_test::file_bytes(*files, path_join(game, u"Новое\\cars\\car.dff")).size(), 3u * 1024 * 1024 + 7);
    EXPECT_FALSE(file_exists(*files, path_join(game, u"readme.txt")));
    {
        // This second run opens the uninstaller file that the install wrote as its package.
        Installer uninstall(services, uninstaller);
        uninstall.manager.wGamePath(game);
        EXPECT_EQ(uninstall.Run(), RunOutcome::Completed);
    }
    Snapshot after = engine_test::snapshot(*files, game);
    // uninstall.exe is the one entry expected beyond the first snapshot, so it is erased before
    // the two snapshots are compared.
    after.erase(u"Tessaly\\uninstall.exe");
    EXPECT_EQ(after, before);
    // Neither run may show a dialog, so both completed without asking anything.
    EXPECT_TRUE(dialogs.shown().empty());
}

// Version folder 0.8.4 holds only an empty text\lc_messages chain, which the cleanup is expected
// to remove. In 0.9.0, text holds a link to outside\empty, and version folder 0.9.1 is itself a
// link to outside. After the uninstall, the link must still exist and the folders behind both
// links must be untouched.
TEST(NativeInstall, TheResModsCleanUpNeverFollowsAFolderLink) {
    TempFolder temp;
    const std::unique_ptr<FileSystem> files = make_native_file_system();
    FakeDialogs dialogs;
    FakeShell shell(temp.path(u"Documents"), files.get());
    FakeSelfDelete selfDelete;
    const std::u16string game = temp.path(u"game");
    const std::u16string outside = temp.path(u"outside");
    ASSERT_TRUE(create_folders(*files, path_join(outside, u"empty\\deeper")));
    ASSERT_TRUE(create_folders(*files, path_join(outside, u"text\\lc_messages")));
    ASSERT_TRUE(create_folders(*files, path_join(game, u"res_mods\\0.9.0\\text")));
    ASSERT_TRUE(create_folders(*files, path_join(game, u"res_mods\\0.8.4\\text\\lc_messages")));
    // Backslashes become forward slashes for std::filesystem, because on POSIX systems a backslash
    // is an ordinary character and not a separator.
    auto native = [](std::u16string path) {
        std::replace(path.begin(), path.end(), u'\\', u'/');
        return std::filesystem::path(path);
    };
    // A link inside an empty text folder, and a version folder that is a link.
    const auto link = native(path_join(game, u"res_mods\\0.9.0\\text\\link"));
    std::error_code failed;
    std::filesystem::create_directory_symlink(native(path_join(outside, u"empty")), link, failed);
    // The second link is tried only if the first one worked, so one error_code covers both. Any
    // failure skips the test instead of failing it.
    if (!failed) {
        std::filesystem::create_directory_symlink(native(outside), native(path_join(game, u"res_mods\\0.9.1")),
                                                  failed);
    }
    // Windows gives links to administrators only.
    if (failed) GTEST_SKIP() << "no folder links here: " << failed.message();

    PackagePlan plan;
    // The uninstaller-mode package gets no records, so whatever the run changes below res_mods
    // comes from its own cleanup.
    plan.description.mode = mod_description::kModeUninstaller;
    plan.description.game_id = 1;
    const std::u16string uninstaller = temp.path(u"uninstall.exe");
    engine_test::put_file(*files, uninstaller, engine_test::build_package(plan).bytes);
    const EngineServices services{*files, dialogs, shell, selfDelete};
    {
        Installer uninstall(services, uninstaller);
        uninstall.manager.wGamePath(game);
        EXPECT_EQ(uninstall.Run(), RunOutcome::Completed);
    }
    EXPECT_FALSE(folder_exists(*files, path_join(game, u"res_mods\\0.8.4\\text")));
    // is_symlink looks at the link itself and not at its target, so this passing shows the link
    // was not deleted.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_TRUE(folder_exists(*files, path_join(outside, u"empty\\deeper")));
    EXPECT_TRUE(folder_exists(*files, path_join(outside, u"text\\lc_messages")));
}

}  // namespace
}  // namespace brindle::actions_test
