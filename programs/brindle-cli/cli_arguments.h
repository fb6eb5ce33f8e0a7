#pragma once
// The command line of brindle-cli, parsed into one command.

#include <span>
#include <string>

#include "base/expected.h"
#include "brindle-cli/img_command.h"
#include "brindle-cli/registry_command.h"
#include "common/run_options.h"

namespace brindle {

enum class CliCommand { Help, Version, Install, Uninstall, Inspect, Extract, Img, Registry, Plan, Verify };

struct CliArguments {
    CliCommand command = CliCommand::Help;
    // Help: the command whose page is asked for; empty for the whole page.
    std::u16string help_topic;
    RunOptions run;         // install and uninstall; run.package is the file
                            // (extract: run.game is the folder to extract into)
    bool json = false;      // inspect, plan, verify
    bool files = false;     // inspect --files
    // inspect --screenshots DIR: where the screenshots are written.
    std::u16string screenshots;
    ImgArguments img;  // img
    RegistryArguments registry;  // registry
};

// Errors are usage errors, worded for the user.
Expected<CliArguments> parse_cli_arguments(std::span<const std::u16string> args);

}  // namespace brindle
