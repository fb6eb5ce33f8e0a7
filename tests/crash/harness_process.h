#pragma once
// Starting the programs under test for the crash harness: an argument
// vector, an environment of the harness's choosing (nothing inherited but
// PATH), standard output and error caught, and how the program ended.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace brindle::crash {

namespace fs = std::filesystem;

struct ProgramEnd {
    int exit_code = -1;  // when the program exited
    int signal = 0;      // when a signal ended it
    std::string out;
    std::string err;

    bool Killed() const { return signal != 0; }
    // "exit 1" or "signal 9", for messages.
    std::string Describe() const;
};

using Environment = std::map<std::string, std::string>;

// Runs `program` with `args` in `folder` with exactly `env` (plus PATH),
// standard input from /dev/null. `scratch` holds the output files.
ProgramEnd run_program(const fs::path& program, const std::vector<std::string>& args, const Environment& env,
                       const fs::path& folder, const fs::path& scratch);

}  // namespace brindle::crash
