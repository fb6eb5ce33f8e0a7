#pragma once
// Running a package without a window, shared by brindle-cli and, until its
// window exists, brindle itself: checks the package, loads it into an
// action manager with the description record, installs or uninstalls with
// progress on the console, and turns the outcome into an exit code
// (common/exit_codes.h) with a message that says what state the game is in.

#include <string>

#include "common/console.h"
#include "common/run_options.h"

namespace brindle {

enum class RunCommand {
    Install,        // refuses an uninstaller
    Uninstall,      // refuses an installer
    AsPackageSays,  // installs an installer, uninstalls an uninstaller
};

struct RunContext {
    Console& console;
    // The program's name, in front of its messages.
    std::u16string program;
    // Where this program cannot start an uninstaller directly (outside
    // Windows), the uninstaller's Start-menu shortcut starts this program
    // with these arguments before the uninstaller's path.
    std::u16string uninstall_arguments;
};

int run_package(RunCommand command, const RunOptions& options, const RunContext& context);

}  // namespace brindle
