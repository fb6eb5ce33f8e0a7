#pragma once
// What a run of a package is told on the command line, and the parsing of
// the options that the programs share. Options take their value as the next
// argument or after "=" ("--game DIR", "--game=DIR").

#include <cstddef>
#include <span>
#include <string>

#include "base/expected.h"

namespace brindle {

struct RunOptions {
    std::u16string package;      // the installer or uninstaller to run
    std::u16string game;         // empty: an uninstall takes the folder its uninstaller records
    std::u16string documents;    // empty: the user's documents folder
    std::u16string uninstaller;  // empty: <game>\Tessaly\Uninstall <package file name>
    std::u16string language = u"EN";
    bool silent = false;
    // Leave the registry and the Start menu alone: no installed-mod record,
    // no archive mark, no shortcut.
    bool no_register = false;
    // Install into the game folder even when it does not hold the game.
    bool force = false;
};

// The options a command accepts, combinable.
enum RunOptionSet : unsigned {
    kGameOption = 1,
    kDocumentsOption = 2,
    kUninstallerOption = 4,
    kLanguageOption = 8,
    kSilentOption = 16,
    kNoRegisterOption = 32,
    kForceOption = 64,
};

// Takes `args[i]` (and its value, moving `i` past it) when it is one of the
// `accepted` options: true. False when it is no such option. An option
// without its value, or a language other than en, ru or de, is an error
// for the usage message.
Expected<bool> take_run_option(std::span<const std::u16string> args, size_t& i, unsigned accepted,
                               RunOptions& options);

}  // namespace brindle
