#pragma once
// Whole-program runs for the end-to-end tests: a scratch folder per test,
// the programs started with an argument vector in a folder of their own and
// with a home folder of their own (so a stray write outside the game folder
// shows), package building through brindle-pack, and folder snapshots.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/pe_test_image.h"

namespace brindle::e2e {

namespace fs = std::filesystem;

struct ProgramRun {
    int exit_code = -1;
    std::string out;
    std::string err;
};

// Runs `program` with `args`, standard input from /dev/null (or a
// terminal, see run_on_terminal), in `folder` with HOME set to `home`.
ProgramRun run_program(const fs::path& program, const std::vector<std::string>& args, const fs::path& folder,
                       const fs::path& home);
// The same with the program's standard input and output on a new terminal;
// everything it printed comes back in `out`.
ProgramRun run_on_terminal(const fs::path& program, const std::vector<std::string>& args, const fs::path& folder,
                           const fs::path& home);

// Every file and folder below `root`: relative path -> content ("<folder>"
// for folders).
using Snapshot = std::map<std::string, std::string>;
Snapshot snapshot(const fs::path& root);

std::string read_bytes(const fs::path& path);
void write_bytes(const fs::path& path, const std::string& bytes);

// A scratch folder with a game folder, a home folder and a working folder,
// removed at the end of the test.
class E2eTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    ProgramRun cli(const std::vector<std::string>& args) { return run_program(kCli, args, work_, home_); }
    ProgramRun pack(const std::string& manifest_json, const fs::path& out);
    // A package with the given "description" fields and "records" array
    // (JSON texts), packed from the test stub.
    fs::path make_package(const std::string& name, const std::string& description_json = {},
                          const std::string& records_json = "[]");
    // A game folder with a few files, an empty folder and non-ASCII names.
    void fill_game();
    // The game's program alone: the least a folder needs to be installed into.
    void place_game();

    static const fs::path kCli;
    static const fs::path kPack;

    fs::path root_;
    fs::path game_;
    fs::path home_;
    fs::path work_;
    fs::path stub_;
    pe_test::PeTestImage stubImage_;
};

}  // namespace brindle::e2e
