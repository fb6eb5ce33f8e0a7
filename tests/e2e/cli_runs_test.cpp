// Whole runs of brindle-cli and what they leave: an installation whose
// output nobody reads any more (`| head`) runs to its end; an uninstaller
// that a run left without a single undo record is written afresh by the
// next installation instead of serving it; an uninstall leaves no empty
// folders and no shortcut behind, however the game folder is named.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace brindle::e2e {
namespace {

constexpr const char* kRecords = R"([
    {"id": "N1", "files": [{"source": "mod/new.txt", "target": "data\\handling.cfg"}]}
])";

// Runs `program` with its standard output on a pipe whose reader has gone
// before the program starts; the exit code (128 + signal when killed).
int run_without_reader(const fs::path& program, const std::vector<std::string>& args, const fs::path& folder,
                       const fs::path& home) {
    std::vector<std::string> strings{program.string()};
    strings.insert(strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : strings) argv.push_back(s.data());
    argv.push_back(nullptr);
    std::string homeVariable = "HOME=" + home.string();
    std::vector<char*> envp{homeVariable.data(), nullptr};
    const std::string folderText = folder.string();
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    ::close(fds[0]);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = ::open("/dev/null", O_RDWR);
        if (in < 0 || ::dup2(in, 0) < 0 || ::dup2(fds[1], 1) < 0 || ::dup2(in, 2) < 0 ||
            ::chdir(folderText.c_str()) != 0) {
            ::_exit(126);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class CliRuns : public E2eTest {
protected:
    void SetUp() override {
        E2eTest::SetUp();
        fill_game();
        write_bytes(root_ / "mod" / "new.txt", "modded handling\r\n");
    }
};

TEST_F(CliRuns, AnInstallationWhoseOutputHasNoReaderRunsToItsEnd) {
    const fs::path package = make_package("mod.exe", {}, kRecords);
    const std::string original = read_bytes(game_ / "data" / "handling.cfg");
    EXPECT_EQ(run_without_reader(kCli, {"install", package.string(), "--game", game_.string(), "--no-register"}, work_,
                                 home_),
              0);
    EXPECT_EQ(read_bytes(game_ / "data" / "handling.cfg"), "modded handling\r\n");
    const ProgramRun uninstalled =
        cli({"uninstall", (game_ / "Tessaly" / "Uninstall mod.exe").string(), "--silent", "--no-register"});
    EXPECT_EQ(uninstalled.exit_code, 0) << uninstalled.out << uninstalled.err;
    EXPECT_EQ(read_bytes(game_ / "data" / "handling.cfg"), original);
}

TEST_F(CliRuns, AnUninstallerWithoutUndoRecordsIsWrittenAfresh) {
    // What a run leaves that ended before its first step: an uninstaller of
    // this package's name that holds nothing to put back.
    const Snapshot before = snapshot(game_);
    const fs::path empty = make_package("mod.exe", {}, "[]");
    ASSERT_EQ(cli({"install", empty.string(), "--game", game_.string(), "--no-register"}).exit_code, 0);
    ASSERT_TRUE(fs::exists(game_ / "Tessaly" / "Uninstall mod.exe"));

    const fs::path package = make_package("mod.exe", {}, kRecords);
    const ProgramRun installed = cli({"install", package.string(), "--game", game_.string(), "--no-register"});
    EXPECT_EQ(installed.exit_code, 0) << installed.out << installed.err;
    EXPECT_EQ(installed.out.find("serves this one too"), std::string::npos) << installed.out;
    const ProgramRun uninstalled =
        cli({"uninstall", (game_ / "Tessaly" / "Uninstall mod.exe").string(), "--silent", "--no-register"});
    EXPECT_EQ(uninstalled.exit_code, 0) << uninstalled.out << uninstalled.err;
    EXPECT_EQ(snapshot(game_), before);
}

// Package texts reach the terminal without the controls a terminal obeys:
// a name that would set the window title, clear the screen and return to
// the line's start shows as its plain letters, and the JSON escapes them.
TEST_F(CliRuns, PackageTextsReachTheTerminalWithoutControls) {
    const fs::path package = make_package(
        "mod.exe",
        R"("name": "\u001b]0;owned\u0007Evil\u001b[2J mod\r\u009b1A", "game_id": 2,)"
        R"( "description": "line\u001b[1Aover\u0085")",
        kRecords);
    const std::vector<std::vector<std::string>> runs = {
        {"inspect", package.string()},
        {"inspect", package.string(), "--json"},
        {"install", package.string(), "--game", game_.string(), "--no-register"},
    };
    for (const auto& args : runs) {
        SCOPED_TRACE(args[0] + (args.size() > 2 ? " " + args[2] : ""));
        const ProgramRun run = cli(args);
        EXPECT_EQ(run.exit_code, 0) << run.err;
        const std::string shown = run.out + run.err;
        for (const std::string_view control : {"\x1B", "\a", "\r", "\xC2\x9B", "\xC2\x85"}) {
            EXPECT_EQ(shown.find(control), std::string::npos) << shown;
        }
        if (args.size() == 2) {
            EXPECT_NE(shown.find("Evil mod"), std::string::npos) << shown;
        }
        if (args.size() == 3) {
            EXPECT_NE(shown.find("\\u009b1A"), std::string::npos) << shown;
            EXPECT_NE(shown.find("line\\u001b[1Aover\\u0085"), std::string::npos) << shown;
        }
    }
}

// The game folder reached through a link, and by its real path.
TEST_F(CliRuns, AnUninstallLeavesNoFoldersOrShortcutsWhicheverWayTheFolderIsNamed) {
    const fs::path link = root_ / "game-link";
    fs::create_directory_symlink(game_, link);
    const fs::path menu = home_ / ".local" / "share" / "applications" / "Tessaly";
    const fs::path package = make_package("mod.exe", R"("name": "Test mod", "game_id": 2, "mod_id": 5)", kRecords);
    const Snapshot before = snapshot(game_);
    const fs::path uninstaller = game_ / "Tessaly" / "Uninstall mod.exe";
    struct Names {
        const char* what;
        fs::path installWith;
        std::vector<std::string> uninstallWith;
    };
    const Names cases[] = {
        {"installed through the link, uninstalled by the real path", link, {}},
        {"installed by the real path, uninstalled naming the link", game_, {"--game", link.string()}},
    };
    for (const Names& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramRun installed = cli({"install", package.string(), "--game", c.installWith.string()});
        ASSERT_EQ(installed.exit_code, 0) << installed.out << installed.err;
        ASSERT_TRUE(fs::exists(menu)) << installed.err;
        std::vector<std::string> args{"uninstall", uninstaller.string()};
        args.insert(args.end(), c.uninstallWith.begin(), c.uninstallWith.end());
        const ProgramRun uninstalled = cli(args);
        EXPECT_EQ(uninstalled.exit_code, 0) << uninstalled.out << uninstalled.err;
        EXPECT_EQ(snapshot(game_), before);
        EXPECT_FALSE(fs::exists(menu)) << uninstalled.err;
    }
}

}  // namespace
}  // namespace brindle::e2e
