#pragma once
// Running a package's records without changing anything: the manager and
// every action run unchanged over an overlay of the file system and the
// registry, which keep all writes in memory. Afterwards the overlays hold
// the state the run would have made (change_list.h reads it), and the real
// files and registry are as they were.
//
// An installer is run as `brindle-cli install` runs it (an uninstaller
// written into the overlay unless one is there already, a failing step
// rolled back inside the overlay); an uninstaller restores the game inside
// the overlay. Nothing is registered and no archive mark is written.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/expected.h"
#include "engine/action_manager.h"
#include "platform/file_system.h"
#include "platform/overlay_file_system.h"
#include "platform/overlay_registry.h"
#include "platform/registry.h"
#include "platform/shell.h"

namespace brindle {

// The game folder as the registry names it; see EngineServices::registry_folder.
using RegistryFolderName = std::function<std::u16string(std::u16string_view)>;

struct TrialRequest {
    // Absolute paths.
    std::u16string package;
    std::u16string game;  // with or without its trailing separator
    // Where the installation's uninstaller goes; empty: where the
    // installer puts it (<game>\Tessaly\Uninstall <package file name>).
    std::u16string uninstaller;
    // Clear: no uninstaller is written and no original saved.
    bool write_uninstaller = true;
    std::u16string language = u"EN";
    // Set: when the registry records this mod as installed in the game
    // folder already (its entry names an uninstaller), a completed run is
    // followed by the registration an installation makes, so that values
    // both write end as an installation leaves them.
    bool replay_registration = false;
};

struct TrialResult {
    RunOutcome outcome = RunOutcome::NotStarted;
    bool installer = true;
    // The uninstaller's place, and whether one was written into the
    // overlay (none was there before).
    std::u16string uninstaller;
    bool wrote_uninstaller = false;
    std::vector<std::u16string> failures;
    std::string error;  // why it did not start
    // How many of the registry overlay's changes the records made; the
    // replayed registration's follow them.
    size_t record_registry_changes = 0;
};

class TrialRun {
public:
    // `real` and `registry` (which may be null) are only read. `shell`
    // gives the documents folder.
    // `registry_folder` names the game folder as the registry knows it (a
    // game in a Wine prefix: its Windows path); empty: as written.
    TrialRun(FileSystem& real, Registry* registry, Shell& shell, RegistryFolderName registry_folder = {});
    ~TrialRun();
    TrialRun(const TrialRun&) = delete;
    TrialRun& operator=(const TrialRun&) = delete;

    // Loads the package and runs it once. A package the loader refuses is
    // an error (its message starts with "package damaged: " when damaged).
    Expected<TrialResult> Run(const TrialRequest& request);

    OverlayFileSystem& FileOverlay() { return files_; }
    OverlayRegistry& RegistryOverlay() { return registry_; }

private:
    OverlayFileSystem files_;
    OverlayRegistry registry_;
    Shell& shell_;
    RegistryFolderName registryFolder_;
};

}  // namespace brindle
