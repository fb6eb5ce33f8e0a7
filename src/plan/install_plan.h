#pragma once
// The plan of an installation: everything a package would change in a game
// folder, worked out by running it over overlays (trial_run.h), with the
// room it needs and the items other installed mods have changed already.
// Nothing is written: not to the game folder, the documents folder or the
// registry.

#include <optional>
#include <string>
#include <vector>

#include "base/expected.h"
#include "plan/change_list.h"
#include "plan/disk_space.h"
#include "plan/installed_mods.h"
#include "plan/trial_run.h"

namespace brindle {

struct PlanRequest {
    // Absolute paths; `game` with its trailing separator.
    std::u16string package;
    std::u16string game;
    std::u16string uninstaller;  // empty: the installer's place
    std::u16string language = u"EN";
    // The free room on the game folder's volume; absent: unknown.
    std::optional<uint64_t> free_space;
    RegistryFolderName registry_folder;  // empty: the folder as written
};

// A file or archive entry the package would change that an installed mod
// has changed already. `entry` is empty for a whole file.
struct PlanConflict {
    std::u16string path;
    std::string entry;
    InstalledMod mod;
};

struct InstallPlan {
    TrialResult run;
    // What the run would leave changed (no Unchanged items).
    ChangeList changes;
    DiskSpace space;
    std::vector<PlanConflict> conflicts;
    // Uninstallers of installed mods that could not be read.
    std::vector<std::u16string> notes;
};

Expected<InstallPlan> make_install_plan(FileSystem& files, Registry* registry, Shell& shell,
                                        const PlanRequest& request);

// The conflicts between a plan's changes and the footprints of installed
// mods. Archives meet entry by entry, other files as wholes; the package's
// own uninstaller is no conflict.
std::vector<PlanConflict> find_conflicts(const ChangeList& changes, const std::vector<ModFootprint>& mods);

}  // namespace brindle
