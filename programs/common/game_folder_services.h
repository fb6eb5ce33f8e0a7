#pragma once
// The system services that follow the game folder. A game installed under
// Wine keeps its registry, its documents folder and its running programs
// inside its prefix: a run for such a folder records the mod in the
// prefix's registry (where the game and the mod manager, run under the same
// Wine, look) and writes the documents records into the prefix's user
// folder. Elsewhere, and on Windows, these are the system's own.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/processes.h"
#include "platform/registry.h"

namespace brindle {

struct GameFolderServices {
    std::unique_ptr<Registry> registry;    // never null
    std::unique_ptr<Processes> processes;  // never null
    std::u16string documents;              // empty: the user's own folder
    std::u16string wine_prefix;            // empty: the folder is in none
    // The game folder's text as the registry records it (see
    // EngineServices::registry_folder); null: as written. In a prefix whose
    // registry is used, the Windows path its programs know the folder by.
    std::function<std::u16string(std::u16string_view)> registry_folder;
    // One line for the terminal naming the prefix and where the registry
    // is kept; empty outside a prefix.
    std::u16string note;
};

// `game_folder` absolute, or empty when not known yet.
GameFolderServices game_folder_services(std::u16string_view game_folder);

}  // namespace brindle
