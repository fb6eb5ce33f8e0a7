/*
 * Runs a package through the engine over overlays of the file system and registry, with dialogs
 * that answer as if closed and a self-delete service that does nothing. Run loads the package,
 * sets the game folder, and decides whether and where an uninstaller would be written. It can
 * replay a mod registration, then starts the actions. Afterwards it removes the folders it made
 * for an uninstaller that did not get written.
 */
#include "plan/trial_run.h"

#include "actions/install_actions.h"
#include "app/mod_registration.h"
#include "app/uninstaller_place.h"
#include "base/path.h"
#include "base/text.h"
#include "platform/dialogs.h"
#include "platform/file_util.h"
#include "platform/self_delete.h"
#include "presentation/mod_description_data.h"
#include "presentation/model_choice_data.h"
#include "presentation/screenshot_reader.h"
#include "presentation/xtag_data.h"

namespace brindle {

namespace {

// Nobody is asked during a trial: every box answers as closing it would.
class QuietDialogs final : public Dialogs {
public:
    DialogAnswer message_box(std::u16string_view, std::u16string_view, DialogKind, DialogButtons buttons) override {
        return dismissed_answer(buttons);
    }
};

// A spent uninstaller stays where it is.
class KeepFiles final : public SelfDeleteService {
public:
    Status delete_after_exit(std::u16string_view) override { return {}; }
};

// The folder with a trailing separator: the one the path uses already, the
// system's own when it has none.
std::u16string WithSeparator(std::u16string_view path) {
    std::u16string text(path);
    if (!text.empty() && is_path_separator(text.back())) return text;
#ifdef _WIN32
    constexpr char16_t kOwn = u'\\';
#else
    constexpr char16_t kOwn = u'/';
#endif
    // A path with only forward slashes gets '/', one with only backslashes gets '\', and one with
    // both or neither gets the platform's own. For example, "C:/Games" becomes "C:/Games/".
    const bool slash = text.find(u'/') != std::u16string::npos;
    const bool backslash = text.find(u'\\') != std::u16string::npos;
    text += slash == backslash ? kOwn : (slash ? u'/' : u'\\');
    return text;
}

// The records a package may carry, linked to one manager, as the programs
// link them.
struct RecordSet {
    // The description, screenshot, xtag and model records are tied to the manager; the two header
    // records are tied to the xtags record instead.
    RecordSet(FileSystem& files, TQXActionManager& manager)
        : description(files), screenshots(files), xtags(files), autor(files), uploader(files), models(files),
          actions(manager) {
        description.SetActionManager(&manager);
        screenshots.SetActionManager(&manager);
        xtags.SetActionManager(&manager);
        autor.SetXTAGData(&xtags);
        uploader.SetXTAGData(&xtags);
        models.SetActionManager(&manager);
    }

    TQXModDescriptionData description;
    TQXScrinsReader screenshots;
    TQXXTEGData xtags;
    TQXCustomHeaderData autor;
    TQXUpploaderDescriptionData uploader;
    TQXReplaseModel models;
    InstallActionSet actions;
};

}  // namespace

TrialRun::TrialRun(FileSystem& real, brindle::Registry* registry, Shell& shell, RegistryFolderName registry_folder)
    : files_(real), registry_(registry), shell_(shell), registryFolder_(std::move(registry_folder)) {}

TrialRun::~TrialRun() = default;

Expected<TrialResult> TrialRun::Run(const TrialRequest& request) {
    QuietDialogs dialogs;
    KeepFiles keep;
    TrialResult result;
    std::vector<std::u16string> madeFolders;
    // The dialogs, keep service, manager and records are locals, so each Run loads the package
    // afresh.
    TQXActionManager manager(EngineServices{files_, dialogs, shell_, keep, &registry_, registryFolder_});
    RecordSet records(files_, manager);
    manager.SetFileName(request.package);
    manager.SetAutoInstall(true);
    manager.SetSilent(true);
    manager.SetSelfDelete(false);
    manager.wCurrentLanguage(request.language);
    // A load failure ends Run with its error; the default model choice that follows has its status
    // discarded.
    BRINDLE_CHECK(manager.LoadData());
    (void)records.models.ApplyDefaultChoice();
    result.installer = manager.Installator();
    manager.wGamePath(WithSeparator(request.game));

    if (result.installer && request.write_uninstaller) {
        // A given path wins. Otherwise, the place comes from the game path, the package's file
        // name and the package ini's REPLASE_MODEL_NAME value, which is empty by default.
        result.uninstaller = !request.uninstaller.empty()
                                 ? request.uninstaller
                                 : uninstaller_place(manager.GamePath(), path_file_name(request.package),
                                                     manager.PackageIni().ReadString(u"RPM", u"REPLASE_MODEL_NAME", u""));
        // As an installation does: an uninstaller there already is kept.
        result.wrote_uninstaller = !file_exists(files_, result.uninstaller);
        if (result.wrote_uninstaller) {
            // The folders an installation makes for its uninstaller, outermost
            // first; they go again when no uninstaller is left in them.
            for (std::u16string_view folder = path_parent(result.uninstaller);
                 !folder.empty() && !folder_exists(files_, folder); folder = path_parent(folder)) {
                madeFolders.insert(madeFolders.begin(), std::u16string(folder));
                if (path_parent(folder) == folder) break;
            }
            if (Status made = create_folders(files_, path_parent(result.uninstaller)); !made) {
                return made.error();
            }
        }
        manager.SetUninstallFile(result.uninstaller);
        // SetCreatingBacup is on only for a newly written uninstaller.
        manager.SetCreatingBacup(result.wrote_uninstaller);
    } else {
        manager.SetCreatingBacup(false);
    }
    ModRegistration registration(manager, RegistrationServices{files_, &registry_});
    bool registered = false;
    if (result.installer && request.replay_registration) {
        // Registration is replayed only when the mod's entry already has an uninst value. A run
        // with no uninstaller path is then pointed at the registration's uninstaller place.
        const std::u16string entry = registration.ModEntryKey();
        registered = !entry.empty() && registry_.read_value(RegistryRoot::LocalMachine, entry, u"uninst").has_value();
        if (registered && manager.UninstallFile().empty()) manager.SetUninstallFile(registration.UninstallerPlace());
    }
    result.outcome = manager.Start();
    // The count is taken after Start and before SaveModInfo, so it splits the overlay's registry
    // writes into the records' writes and the registration's.
    result.record_registry_changes = registry_.Changes().size();
    if (registered && result.outcome == RunOutcome::Completed) (void)registration.SaveModInfo();
    // When the run ended without the uninstaller file, the folders made for it are removed
    // innermost first, and any that fail to go are ignored.
    if (!result.uninstaller.empty() && !file_exists(files_, result.uninstaller)) {
        for (auto folder = madeFolders.rbegin(); folder != madeFolders.rend(); ++folder) {
            (void)files_.remove_folder(*folder);
        }
    }
    result.failures = manager.Failures();
    // The error text is kept only for a run that never started; other outcomes report through
    // failures.
    if (result.outcome == RunOutcome::NotStarted) result.error = manager.LastError().message;
    return result;
}

}  // namespace brindle
