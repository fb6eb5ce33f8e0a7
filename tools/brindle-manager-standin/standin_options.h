#pragma once
// The command line of the mod-manager stand-in.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/expected.h"
#include "handoff_session.h"

namespace brindle::standin {

struct StandinOptions {
    std::u16string installer;                // the program to start
    std::optional<std::u16string> package;   // its first argument, when given
    std::u16string game_folder;
    std::u16string window_name;              // of the utility window
    std::optional<std::u16string> model_name;
    std::optional<std::u16string> model_path;
    uint32_t timeout_seconds = 300;
    // What the installer is told once it reports ready.
    ReadyAnswer on_ready = ReadyAnswer::Start;
    bool help = false;
};

// `arguments` without the program's own name. Missing values, unknown
// options and missing required options are errors.
Expected<StandinOptions> parse_standin_options(const std::vector<std::u16string>& arguments);

std::string standin_usage();

}  // namespace brindle::standin
