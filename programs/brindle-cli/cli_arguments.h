#pragma once
// The command line of brindle-cli, parsed into one command.

#include <span>
#include <string>

#include "base/expected.h"
#include "common/run_options.h"

namespace brindle {

enum class CliCommand { Help, Version, Install, Uninstall, Inspect };

struct CliArguments {
    CliCommand command = CliCommand::Help;
    RunOptions run;         // install and uninstall; run.package is the file
    bool json = false;      // inspect
};

// Errors are usage errors, worded for the user.
Expected<CliArguments> parse_cli_arguments(std::span<const std::u16string> args);

}  // namespace brindle
