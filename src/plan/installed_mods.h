#pragma once
// The uninstallers of the mods installed in a game folder, and what each
// of them would put back: the files and archive entries those mods have
// changed. An uninstaller is found through the record of installed mods
// (the "uninst" values of the folder's mod entries) and in the folder's
// "Tessaly" folder; its undo records are read by running it over overlays,
// which changes nothing.

#include <string>
#include <vector>

#include "base/expected.h"
#include "plan/change_list.h"
#include "plan/trial_run.h"
#include "platform/file_system.h"
#include "platform/registry.h"
#include "platform/shell.h"

namespace brindle {

struct InstalledMod {
    std::u16string uninstaller;  // absolute path
    // The mod's name from its record, else the uninstaller's file name.
    std::u16string name;
};

// `game` ends with its separator, as the installer hashed it for the
// folder's registry key. Sorted by path; each uninstaller once.
std::vector<InstalledMod> installed_mods(FileSystem& files, Registry* registry, std::u16string_view game,
                                        const RegistryFolderName& registry_folder = {});

struct ModFootprint {
    InstalledMod mod;
    std::vector<FileChange> files;               // files and folders, no Unchanged
    std::vector<ArchiveEntryChange> entries;     // no Unchanged
    // Set when the uninstaller could not be read; the footprint is empty.
    std::string problem;
};

// What running `mod`'s uninstaller on `game` would change.
ModFootprint mod_footprint(FileSystem& files, Registry* registry, Shell& shell, const InstalledMod& mod,
                           std::u16string_view game, const RegistryFolderName& registry_folder = {});

}  // namespace brindle
