// The command line: help and version, and every wrong use exits 2 with a
// message on standard error, writing nothing.

#include <gtest/gtest.h>

#include "e2e/e2e_support.h"

namespace brindle::e2e {
namespace {

class Usage : public E2eTest {};

TEST_F(Usage, HelpAndVersion) {
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--help"}, {"-h"}}) {
        const ProgramRun run = cli(args);
        EXPECT_EQ(run.exit_code, 0);
        // rfind(text, 0) == 0 tests that the output starts with text.
        EXPECT_EQ(run.out.rfind("Usage:", 0), 0u) << run.out;
        EXPECT_NE(run.out.find("Exit status:"), std::string::npos);
    }
    const ProgramRun version = cli({"--version"});
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.out.rfind("brindle-cli ", 0), 0u) << version.out;
}

// Each command's --help shows that command's page: its usage, its own
// options and none of another command's.
TEST_F(Usage, EachCommandHasItsOwnHelp) {
    // For each command, shown lists text its page must contain and not_shown lists another
    // command's options that must be absent.
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> shown;
        std::vector<std::string> not_shown;
    } cases[] = {
        {{"install", "--help"}, {"--game DIR", "--force", "--no-register", "--uninstaller PATH"}, {"--screenshots", "--json"}},
        {{"install", "mod.exe", "-h"}, {"brindle-cli install PACKAGE"}, {"brindle-cli extract"}},
        {{"uninstall", "--help"}, {"brindle-cli uninstall UNINSTALLER", "--no-register"}, {"--force", "--uninstaller"}},
        {{"extract", "--help"}, {"brindle-cli extract PACKAGE DIR", "--documents"}, {"--game", "--json"}},
        {{"inspect", "--help"}, {"--json", "--files", "--screenshots DIR"}, {"--game", "--lang"}},
        {{"plan", "--help"}, {"--json", "--force", "--uninstaller PATH"}, {"--screenshots", "--silent"}},
        {{"verify", "--help"}, {"brindle-cli verify PACKAGE", "--json"}, {"--force", "--uninstaller"}},
        {{"img", "list", "--help"}, {"brindle-cli img extract ARCHIVE NAME", "--out FILE"}, {"--game", "--json"}},
        {{"registry", "--help"}, {"brindle-cli registry dump", "--game DIR"}, {"--json", "--force"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const ProgramRun run = cli(c.args);
        EXPECT_EQ(run.exit_code, 0) << run.err;
        // Each page starts with "Usage:" followed by the command's own line, indented two spaces.
        EXPECT_EQ(run.out.rfind("Usage:\n  brindle-cli " + c.args[0] + " ", 0), 0u) << run.out;
        EXPECT_NE(run.out.find("Exit status:"), std::string::npos) << run.out;
        for (const std::string& text : c.shown) EXPECT_NE(run.out.find(text), std::string::npos) << text;
        for (const std::string& text : c.not_shown) EXPECT_EQ(run.out.find(text), std::string::npos) << text;
        // The list of commands belongs to the general help page only.
        EXPECT_EQ(run.out.find("Commands:"), std::string::npos) << "not the whole page";
    }
    // A usage error points at the command's own page.
    const ProgramRun wrong = cli({"install", "--bogus"});
    // The message points at the command's own help page.
    EXPECT_NE(wrong.err.find("see brindle-cli install --help"), std::string::npos) << wrong.err;
}

// A wrong use says what to do instead; the game folder given in the
// package's place is the usual slip.
TEST_F(Usage, WrongUseSaysWhatToDo) {
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"install", "g3", "mymod.exe"}, "give it as --game g3"},
        {{"plan", "g3", "mymod.exe"}, "give it as --game g3"},
        {{"verify", "/games/sa", "mymod.exe"}, "give it as --game /games/sa"},
        {{"install", "mymod.exe", "--game", "g3", "other.exe"}, "install takes one PACKAGE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const ProgramRun run = cli(c.args);
        EXPECT_EQ(run.exit_code, 2) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
    // With the game folder given, there is nothing to suggest.
    EXPECT_EQ(cli(cases[3].args).err.find("give it as"), std::string::npos);
}

TEST_F(Usage, WrongUseExitsTwoAndWritesNothing) {
    fill_game();
    const Snapshot before = snapshot(game_);
    const std::string package = make_package("mod.exe").string();
    // An uninstaller whose recorded folder /nowhere/ does not exist. Installing it is one wrong
    // use, and uninstalling it is another.
    const std::string uninstaller =
        make_package("Uninstall mod.exe",
                     R"("name": "Test mod", "game_id": 2, "mode": 2, "uninstall_path": "/nowhere/")")
            .string();
    const std::string game = game_.string();
    const std::string missing = (root_ / "missing").string();

    // The cases are an empty command line, unknown or extra words, missing or empty values, an
    // unsupported language, an unknown option, two packages, missing paths, and the wrong kind of
    // file for the command.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"--version", "extra"},
        {"install"},
        {"install", package},
        {"install", package, "--game"},
        {"install", package, "--game="},
        {"install", package, "--game", game, "--lang", "fr"},
        {"install", package, "--game", game, "--bogus"},
        {"install", package, package, "--game", game},
        {"install", missing, "--game", game},
        {"install", package, "--game", missing},
        {"install", uninstaller, "--game", game},
        {"install", package, "--game", game, "--uninstaller", game},
        {"uninstall", package, "--game", game},
        {"uninstall", uninstaller, "--uninstaller", missing},
        // The folder the uninstaller records does not exist.
        {"uninstall", uninstaller},
        {"inspect"},
        {"inspect", missing},
        {"inspect", package, "--game", game},
    };
    for (const auto& args : cases) {
        std::string line;
        // Each argument is joined after a space, so the trace shows the command line as typed.
        for (const std::string& arg : args) line += " " + arg;
        SCOPED_TRACE(line);
        const ProgramRun run = cli(args);
        EXPECT_EQ(run.exit_code, 2) << run.err;
        EXPECT_FALSE(run.err.empty());
        // The message is exactly one line: its first newline is its last character.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_EQ(snapshot(game_), before);
        // A wrong use leaves the game folder as it was and writes nothing under the home folder.
        EXPECT_TRUE(fs::is_empty(home_));
    }
}

}  // namespace
}  // namespace brindle::e2e
