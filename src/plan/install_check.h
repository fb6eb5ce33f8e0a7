#pragma once
// Checking an installation afterwards: whether what a package installed is
// still as it left it. The package is run again over overlays of the game
// as it is now, writing no uninstaller: every item the run would write with
// the content it has already is intact, every item it would change has been
// changed since, and every item it would have to create again is missing.
// Files the package deletes are read from its delete records: intact while
// they stay absent.

#include <string>
#include <vector>

#include "base/expected.h"
#include "engine/package_inspector.h"
#include "plan/change_list.h"
#include "plan/trial_run.h"
#include "platform/file_system.h"
#include "platform/registry.h"
#include "platform/shell.h"

namespace brindle {

enum class ItemState { Intact, Changed, Missing };

struct CheckedItem {
    enum class Kind { File, DeletedFile, ArchiveEntry, TextFile, RegistryValue };
    Kind kind = Kind::File;
    ItemState state = ItemState::Intact;
    std::u16string path;   // file, archive, or registry key
    std::u16string name;   // archive entry or registry value; empty otherwise
    // For a changed text file: the lines as the package would have them.
    std::vector<LineChange> lines;
};

struct CheckRequest {
    // Absolute paths; `game` with its trailing separator.
    std::u16string package;
    std::u16string game;
    std::u16string language = u"EN";
    RegistryFolderName registry_folder;  // empty: the folder as written
};

struct InstallCheck {
    std::vector<CheckedItem> items;
    // Steps that failed in the check run (an item they would have made is
    // then not listed).
    std::vector<std::u16string> failures;

    bool AllIntact() const;
};

// `scanners` walk the package to find its delete records.
Expected<InstallCheck> check_installation(FileSystem& files, Registry* registry, Shell& shell,
                                          const BodyScanners& scanners, const CheckRequest& request);

std::string_view item_state_name(ItemState state);

}  // namespace brindle
