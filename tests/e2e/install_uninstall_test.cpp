// Installing and uninstalling through brindle-cli: the game folder after an
// uninstall is byte for byte what it was, wherever the uninstaller went, and
// every way a run can end gives its exit code and leaves the folder as that
// code says.

#include <gtest/gtest.h>

#include "e2e/e2e_support.h"

namespace brindle::e2e {
namespace {

class InstallUninstall : public E2eTest {
protected:
    // This is where an install without --uninstaller puts the uninstaller: a Tessaly folder in the
    // game folder, with the file named "Uninstall " plus the package file name.
    fs::path DefaultUninstaller(const std::string& package_name = "mod.exe") {
        return game_ / "Tessaly" / ("Uninstall " + package_name);
    }
};

TEST_F(InstallUninstall, UninstallLeavesTheGameFolderAsItWas) {
    fill_game();
    const Snapshot before = snapshot(game_);
    const fs::path package = make_package("mod.exe");
    // The documents folder is given to both runs but never made; the check at the end shows
    // neither run writes there.
    const fs::path documents = root_ / "documents";

    const ProgramRun installed =
        cli({"install", package.string(), "--game", game_.string(), "--documents", documents.string(),
             "--no-register"});
    ASSERT_EQ(installed.exit_code, 0) << installed.err;
    EXPECT_NE(installed.out.find("Starting the Installation..."), std::string::npos) << installed.out;
    EXPECT_NE(installed.out.find("Installation is complete."), std::string::npos) << installed.out;
    EXPECT_NE(installed.out.find("Uninstaller: " + DefaultUninstaller().string()), std::string::npos)
        << installed.out;
    ASSERT_TRUE(fs::is_regular_file(DefaultUninstaller()));

    const ProgramRun uninstalled = cli({"uninstall", DefaultUninstaller().string(), "--game", game_.string(),
                                        "--documents", documents.string(), "--no-register"});
    ASSERT_EQ(uninstalled.exit_code, 0) << uninstalled.err;
    EXPECT_NE(uninstalled.out.find("Starting uninstallation..."), std::string::npos) << uninstalled.out;
    // The spent uninstaller and the folder made for it are gone.
    EXPECT_EQ(snapshot(game_), before);
    // Nothing was written anywhere else.
    EXPECT_FALSE(fs::exists(documents));
    // With --no-register on both runs, nothing is left in the home folder.
    EXPECT_TRUE(fs::is_empty(home_));
}

TEST_F(InstallUninstall, UninstallWithoutGameFolderUsesTheRecordedOne) {
    fill_game();
    const Snapshot before = snapshot(game_);
    // Relative paths are taken from the current folder.
    const fs::path package = make_package("mod.exe");
    // run_program uses work_ as the current folder, so "../game" is resolved from there. The
    // uninstaller records that folder for the run below, which gives no --game.
    ASSERT_EQ(run_program(kCli, {"install", package.string(), "--game", "../game"}, work_, home_).exit_code, 0);

    // Without --game, the recorded folder is used and printed on the "Game folder: " line.
    const ProgramRun uninstalled = cli({"uninstall", DefaultUninstaller().string(), "--silent"});
    ASSERT_EQ(uninstalled.exit_code, 0) << uninstalled.err;
    EXPECT_NE(uninstalled.out.find("Game folder: "), std::string::npos) << uninstalled.out;
    // Even a silent run removes the spent uninstaller: nobody else will.
    EXPECT_EQ(snapshot(game_), before);
}

TEST_F(InstallUninstall, AnUninstallerElsewhereIsRemovedButItsFolderStays) {
    fill_game();
    const Snapshot before = snapshot(game_);
    const fs::path package = make_package("mod.exe");
    const fs::path uninstaller = root_ / "backups" / "mod uninstaller.exe";

    ASSERT_EQ(cli({"install", package.string(), "--game", game_.string(), "--uninstaller", uninstaller.string()})
                  .exit_code,
              0);
    // The folder is unchanged right after installing: with the uninstaller written elsewhere, this
    // package leaves nothing in the game folder.
    EXPECT_EQ(snapshot(game_), before);
    ASSERT_TRUE(fs::is_regular_file(uninstaller));

    ASSERT_EQ(cli({"uninstall", uninstaller.string(), "--game", game_.string()}).exit_code, 0);
    EXPECT_FALSE(fs::exists(uninstaller));
    // Only the uninstaller file goes. Its folder outside the game stays, unlike the Tessaly folder
    // in the first test.
    EXPECT_TRUE(fs::is_directory(uninstaller.parent_path()));
    EXPECT_EQ(snapshot(game_), before);
}

// A folder without the game is refused, as the window refuses it; --force
// takes it all the same.
TEST_F(InstallUninstall, AFolderWithoutTheGameIsRefusedUnlessForced) {
    // The game folder holds only notes.txt, none of the game's files.
    write_bytes(game_ / "notes.txt", "not a game");
    const Snapshot before = snapshot(game_);
    const std::string package = make_package("mod.exe").string();
    const std::string game = game_.string();
    // Both the installation and its plan refuse with exit 2, name --force in the error, print
    // nothing on standard output and leave the folder untouched.
    for (const char* command : {"install", "plan"}) {
        SCOPED_TRACE(command);
        const ProgramRun run = cli({command, package, "--game", game});
        EXPECT_EQ(run.exit_code, 2) << run.err;
        EXPECT_NE(run.err.find("does not hold the game"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("--force"), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_EQ(snapshot(game_), before);
    }
    // With --force, the plan and the installation both proceed and the uninstaller is written.
    const ProgramRun planned = cli({"plan", package, "--game", game, "--force"});
    EXPECT_EQ(planned.exit_code, 0) << planned.err;
    const ProgramRun forced = cli({"install", package, "--game", game, "--force", "--no-register"});
    EXPECT_EQ(forced.exit_code, 0) << forced.err;
    EXPECT_TRUE(fs::exists(DefaultUninstaller()));

    // The game's second name counts as well.
    const fs::path other = root_ / "other game";
    // A folder holding just gta-sa.exe is taken as the game without --force.
    write_bytes(other / "gta-sa.exe", "game");
    const ProgramRun other_run = cli({"install", package, "--game", other.string(), "--no-register"});
    EXPECT_EQ(other_run.exit_code, 0) << other_run.err;
}

// A failed step names the file the way this system writes paths: a Linux
// game folder is not followed by "\data\handling.cfg".
TEST_F(InstallUninstall, AFailedStepNamesTheFileWithThePlatformsSeparators) {
    place_game();
    // A folder where the mod's target file should go makes the copy step fail.
    fs::create_directories(game_ / "data" / "handling.cfg");
    write_bytes(root_ / "handling.cfg", "; tuned\r\n");
    const fs::path package = make_package(
        "mod.exe", {}, R"([{"id": "N1", "files": [{"source": "handling.cfg", "target": "data\\handling.cfg"}]}])");
    const Snapshot before = snapshot(game_);
    const ProgramRun run = cli({"install", package.string(), "--game", game_.string(), "--silent", "--no-register"});
    EXPECT_EQ(run.exit_code, 1) << run.err;
    // Built with fs::path, so it carries this system's separator.
    const std::string shown = (game_ / "data" / "handling.cfg").string();
    EXPECT_NE(run.err.find("\"" + shown + "\" is a folder"), std::string::npos) << run.err;
    // No backslash may reach the message at all.
    EXPECT_EQ(run.err.find('\\'), std::string::npos) << run.err;
    // The failed step is rolled back.
    EXPECT_EQ(snapshot(game_), before);
}

TEST_F(InstallUninstall, MessagesFollowTheChosenLanguage) {
    place_game();
    // "DE" in capitals still selects German, so the language code is matched without regard to
    // case.
    const struct {
        const char* lang;
        const char* started;
        const char* completed;
    } cases[] = {
        {"en", "Starting the Installation...", "Installation is complete."},
        {"ru", "Начало установки...", "Установка завершена."},
        {"DE", "Die Installation starten...", "Die Installation ist abgeschlossen."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        // A package name per language gives each run its own uninstaller. A second run with the
        // same name would meet an earlier uninstaller, as the test below shows.
        const fs::path package = make_package(std::string(c.lang) + ".exe");
        const ProgramRun run = cli({"install", package.string(), "--game", game_.string(), "--lang", c.lang});
        EXPECT_EQ(run.exit_code, 0) << run.err;
        EXPECT_NE(run.out.find(c.started), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(c.completed), std::string::npos) << run.out;
    }
}

TEST_F(InstallUninstall, AnEarlierUninstallerIsKeptAndNotOverwritten) {
    place_game();
    const fs::path package = make_package("mod.exe");
    // A file already sits at the default uninstaller path, standing for an earlier installation.
    write_bytes(DefaultUninstaller(), "uninstaller of an earlier installation");

    const ProgramRun run = cli({"install", package.string(), "--game", game_.string()});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // The run reports the earlier uninstaller and leaves that file byte for byte.
    EXPECT_NE(run.out.find("earlier installation"), std::string::npos) << run.out;
    EXPECT_EQ(read_bytes(DefaultUninstaller()), "uninstaller of an earlier installation");
}

// No install action claims N99: the run stops there and rolls back.
constexpr const char* kUnclaimedRecord = R"([{"id": "N99", "raw_hex": "00000000"}])";

TEST_F(InstallUninstall, AFailedStepIsRolledBackAndExitsOne) {
    fill_game();
    const Snapshot before = snapshot(game_);
    const fs::path package = make_package("mod.exe", {}, kUnclaimedRecord);

    const ProgramRun run = cli({"install", package.string(), "--game", game_.string()});
    EXPECT_EQ(run.exit_code, 1) << run.err;
    // The rollback is announced on standard output and reported with N99 on standard error.
    EXPECT_NE(run.out.find("Rolling back changes..."), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("rolled back"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("N99"), std::string::npos) << run.err;
    // The spent partial uninstaller and its folder are gone too.
    EXPECT_EQ(snapshot(game_), before);
}

TEST_F(InstallUninstall, AFailureOverAnEarlierUninstallerCannotBeRolledBackAndExitsFour) {
    place_game();
    const fs::path package = make_package("mod.exe", {}, kUnclaimedRecord);
    write_bytes(DefaultUninstaller(), "uninstaller of an earlier installation");

    const ProgramRun run = cli({"install", package.string(), "--game", game_.string()});
    // This is the same failing record, but with an earlier uninstaller at the default path the
    // failure cannot be rolled back. The run exits 4, the error says the changes stay in the game
    // folder and points to uninstall, and the earlier uninstaller is left as it was.
    EXPECT_EQ(run.exit_code, 4) << run.err;
    EXPECT_NE(run.err.find("stay in the game folder"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("N99"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("uninstall"), std::string::npos) << run.err;
    EXPECT_EQ(read_bytes(DefaultUninstaller()), "uninstaller of an earlier installation");
}

TEST_F(InstallUninstall, AnUninstallThatCannotRestoreEverythingKeepsTheUninstallerAndExitsOne) {
    // An uninstaller built directly by the packer: mode 2, a recorded folder, and the N99 record
    // whose changes cannot be restored.
    const fs::path uninstaller = make_package(
        "Uninstall mod.exe", R"("name": "Test mod", "game_id": 2, "mode": 2, "uninstall_path": "C:\\Games\\SA\\")",
        kUnclaimedRecord);
    const std::string bytes = read_bytes(uninstaller);

    // --game names the folder instead of the recorded Windows path.
    const ProgramRun run = cli({"uninstall", uninstaller.string(), "--game", game_.string()});
    EXPECT_EQ(run.exit_code, 1) << run.err;
    EXPECT_NE(run.err.find("could not be restored"), std::string::npos) << run.err;
    // Each item not restored is listed on its own "  - " line.
    EXPECT_NE(run.err.find("  - "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("The uninstaller is kept"), std::string::npos) << run.err;
    // A run that exits 1 keeps the uninstaller byte for byte, unlike a successful uninstall, which
    // deletes it.
    EXPECT_EQ(read_bytes(uninstaller), bytes);
}

TEST_F(InstallUninstall, ATerminalGetsAProgressBar) {
    place_game();
    const fs::path package = make_package("mod.exe");
    // run_on_terminal gives the program a terminal, so it draws a progress bar; all its messages
    // are checked in run.out.
    const ProgramRun run = run_on_terminal(kCli, {"install", package.string(), "--game", game_.string()}, work_, home_);
    EXPECT_EQ(run.exit_code, 0) << run.out;
    // The bar is redrawn in place by a carriage return before each "[".
    EXPECT_NE(run.out.find("\r["), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("100%"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Installation is complete."), std::string::npos) << run.out;
}

}  // namespace
}  // namespace brindle::e2e
