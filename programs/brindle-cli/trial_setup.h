#pragma once
// What the plan and verify commands share before their trial run: the
// paths made absolute and checked, the package looked at (a damaged one is
// refused), and the services opened for reading only. The registry is
// opened only where it exists already: opening the database would create
// it, and these commands write nothing.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/console.h"
#include "common/program_shell.h"
#include "common/run_options.h"
#include "platform/file_system.h"
#include "platform/registry.h"
#include "platform/shell.h"

namespace brindle {

struct TrialSetup {
    std::unique_ptr<FileSystem> files;
    std::unique_ptr<Registry> registry;  // null: there is none yet
    std::unique_ptr<Shell> systemShell;
    std::unique_ptr<ProgramShell> shell;
    // Absolute; `game` with its trailing separator.
    std::u16string package;
    std::u16string game;
    std::u16string uninstaller;
    // The game folder as the registry names it (a game in a Wine prefix).
    std::function<std::u16string(std::u16string_view)> registry_folder;
};

// Null with the exit code in `code` (the message printed) when the run
// cannot go ahead. `command` names the command in messages.
// `needs_game`: the folder must hold the game unless options.force (plan,
// which foretells an installation; verify looks at any folder).
std::optional<TrialSetup> prepare_trial(const RunOptions& options, std::u16string_view command, bool needs_game,
                                        Console& console, int& code);

std::u16string shown_path(std::u16string_view path);
// `path` below `game` (with its separator) as a relative path, else whole.
std::u16string game_relative(std::u16string_view path, std::u16string_view game);

}  // namespace brindle
