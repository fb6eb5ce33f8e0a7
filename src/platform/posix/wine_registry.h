#pragma once
// The registry of a Wine prefix, read and written through Wine's own reg
// tool, so a game run under Wine and the programs beside it (the mod
// manager among them) see what an installation recorded. Every call starts
// `wine reg` with an argument vector (never a shell line), WINEPREFIX set to
// the prefix and Wine's debug output off. The machine's keys are seen in
// the 32-bit view (/reg:32), as the 32-bit Windows installer sees them.
//
// Reads export the key into a registry file inside the prefix and parse it
// (exact Unicode text, whatever the terminal's code page); changes are
// imported from such a file. `exclusive` holds an advisory lock on a file
// in the prefix (".brindle-NAME.lock", mode 0600, never opened through a
// link) for the whole sequence; the reg tool has no transactions, so
// changes made before a failure stay.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/registry.h"

namespace brindle {

// The first of "wine" and "wine64" found as an executable file in the
// absolute folders of `search_path` (a PATH value; relative entries are
// skipped); empty when neither is there.
std::optional<std::string> find_wine_program(std::string_view search_path);

// A registry kept in the prefix at `prefix`, used through `wine`.
std::unique_ptr<Registry> make_wine_registry(std::string prefix, std::string wine);

}  // namespace brindle
