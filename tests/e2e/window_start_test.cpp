// brindle, the window program, refuses a package it cannot run before its
// window shows or anything runs, as brindle-cli does: the "Incorrect data!"
// box (here, without a display, on standard error) and a non-zero exit.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace brindle::e2e {
namespace {

// The path of the window program comes from the build, through a macro.
const fs::path kWindowProgram = BRINDLE_APP_PATH;

class WindowStart : public E2eTest {};

TEST_F(WindowStart, AnUnusablePackageIsRefusedBeforeAnythingRuns) {
    fill_game();
    // Four 2000-byte files, each filled with its own name's first letter. Cutting 1000 bytes off
    // the package then ends it inside the last file's data.
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"})
        write_bytes(root_ / "mod" / name, std::string(2000, name[0]));
    const fs::path good = make_package(
        "car.exe", {},
        R"([{"id": "N1", "files": [{"source": "mod/a.txt"}, {"source": "mod/b.txt"}, {"source": "mod/c.txt"}, {"source": "mod/d.txt"}]}])");
    // The good package's bytes are kept in memory, so each case can write its own cut copy.
    const std::string package = read_bytes(good);
    const Snapshot game_before = snapshot(game_);

    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;  // writes the file (or not)
        std::vector<std::string> keys;              // after the package
        int exit_code;
        const char* reason;
    };
    // cut(n) returns a writer that stores the package minus its last n bytes. It captures package
    // by reference, which works because package outlives every case in this test.
    auto cut = [&](size_t bytes) {
        return [&package, bytes](const fs::path& path) { write_bytes(path, package.substr(0, package.size() - bytes)); };
    };
    // A damaged package exits 3. Input that is not a package at all, or is missing, exits 2.
    const Case cases[] = {
        {"cut short in its last file", cut(1000), {}, 3, "package damaged"},
        {"cut short, handed off", cut(1000), {"h-", game_.string(), "w-", "CorvexUtil"}, 3, "package damaged"},
        {"payload end cut off", cut(1), {}, 3, "package damaged"},
        {"no package", [](const fs::path& path) { write_bytes(path, "just text, no program"); }, {}, 2,
         "is not a package"},
        {"empty", [](const fs::path& path) { write_bytes(path, ""); }, {}, 2, "is empty, not a package"},
        {"a folder", [](const fs::path& path) { fs::create_directories(path); }, {}, 2, "is a folder, not a package"},
        {"missing", [](const fs::path&) {}, {}, 2, "cannot find the package"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = root_ / "downloads" / "mod.exe";
        // The earlier case's file or folder is removed first, so the folder case cannot carry over
        // into the "missing" case.
        fs::remove_all(path);
        c.make(path);
        std::vector<std::string> args{path.string()};
        args.insert(args.end(), c.keys.begin(), c.keys.end());

        const ProgramRun run = run_program(kWindowProgram, args, work_, home_);
        EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("Incorrect data!"), std::string::npos) << run.err;
        EXPECT_EQ(snapshot(game_), game_before);
        // Refusal comes before anything runs: the game folder and the home folder are left
        // untouched.
        EXPECT_TRUE(fs::is_empty(home_));
    }
}

// One version, from the build: brindle and brindle-cli say the same.
TEST_F(WindowStart, VersionIsTheBuildsOne) {
    const ProgramRun window = run_program(kWindowProgram, {"--version"}, work_, home_);
    const ProgramRun cli_run = cli({"--version"});
    EXPECT_EQ(window.exit_code, 0) << window.err;
    ASSERT_EQ(cli_run.exit_code, 0) << cli_run.err;
    ASSERT_EQ(window.out.rfind("brindle ", 0), 0u) << window.out;
    ASSERT_EQ(cli_run.out.rfind("brindle-cli ", 0), 0u) << cli_run.out;
    // substr(8) and substr(12) drop the prefixes "brindle " and "brindle-cli ", which are 8 and 12
    // characters long, so only the version texts are compared.
    EXPECT_EQ(window.out.substr(8), cli_run.out.substr(12));
}

}  // namespace
}  // namespace brindle::e2e
