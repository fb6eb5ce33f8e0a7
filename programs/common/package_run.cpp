/*
 * Carries out one install or uninstall command for a program without a window. PackageRun::Run
 * makes the given paths absolute, looks at the whole package before creating anything, and settles
 * the game and uninstaller folders. It then builds the engine services and a TQXActionManager,
 * loads the package, and hands over to Install or Uninstall according to the manager's Installator
 * flag. Those start the manager, turn its RunOutcome into an exit code, and keep the mod's
 * registration and Start-menu shortcut in step with the result. Each refusal goes through Refuse,
 * which prints it after the program name.
 */
#include "common/package_run.h"

#include <memory>
#include <string>
#include <vector>

#include "app/mod_registration.h"
#include "app/uninstaller_place.h"
#include "base/path.h"
#include "base/text.h"
#include "common/console_dialogs.h"
#include "common/exit_codes.h"
#include "common/game_check.h"
#include "common/game_folder_services.h"
#include "common/known_layouts.h"
#include "common/native_program.h"
#include "common/package_check.h"
#include "common/package_record_set.h"
#include "common/program_folders.h"
#include "common/program_self_delete.h"
#include "common/program_shell.h"
#include "common/run_progress.h"
#include "engine/action_manager.h"
#include "engine/byte_source.h"
#include "engine/package_inspector.h"
#include "engine/manager_phrases.h"
#include "engine/package_reader.h"
#include "platform/app_services.h"
#include "platform/file_util.h"
#include "platform/native_file_system.h"
#include "platform/native_services.h"
#include "presentation/mod_description_record.h"

namespace brindle {

namespace {

// The path is quoted in its native form, so on POSIX "Mods\x.exe" is shown as 'Mods/x.exe'.
std::u16string shown(std::u16string_view path) { return u"'" + native_path_text(path) + u"'"; }

// Whether `path` is a whole uninstaller without a single undo record: what
// a run leaves that ended (was killed) before its first step changed
// anything. It has nothing to put back and can be written afresh.
bool holds_no_undo_records(FileSystem& files, std::u16string_view path) {
    auto file = files.open(path, FileAccess::Read, kShareRead, FileDisposition::OpenExisting);
    // Any failure to open or walk the file returns false, so an uninstaller that cannot be read is
    // never treated as empty and removed.
    if (!file) return false;
    auto source = FileByteSource::open(**file);
    if (!source) return false;
    auto inspection = inspect_package(*source, known_body_scanners());
    // A cut-off or damaged file fails intact() and is kept, even when its count is zero.
    return inspection && inspection->intact() && inspection->record_count == 0u;
}

class PackageRun {
public:
    // console_ refers to the caller's console, so the context must outlive the run.
    PackageRun(RunCommand command, RunOptions options, const RunContext& context)
        : command_(command), options_(std::move(options)), console_(context.console), program_(context.program),
          uninstallArguments_(context.uninstall_arguments) {}

    int Run();

private:
    int Install(TQXActionManager& manager, RunProgress& progress);
    int Uninstall(TQXActionManager& manager, RunProgress& progress, SelfDeleteService& selfDelete);
    bool MakeAbsolute();
    // Settle the folders of the run before anything is created; kDone when
    // they are fine.
    int ChooseUninstaller();
    int ChooseRecordedGame(const std::u16string& recorded);
    int Refuse(int code, std::u16string text);
    void ListFailures(const TQXActionManager& manager);
    void RemoveSpentUninstaller(TQXActionManager& manager, SelfDeleteService& selfDelete, const std::u16string& game);
    // The record of installed mods and the Start-menu shortcut, as the
    // window keeps them after a completed run. Failures there do not undo
    // the run: they are reported.
    void StartRegistration(TQXActionManager& manager, Registry* registry);
    void Register();
    void Unregister();
    void WarnRegistration(const Status& status, std::u16string_view what);

    RunCommand command_;
    RunOptions options_;
    Console& console_;
    std::u16string program_;
    std::u16string uninstallArguments_;
    // Each run opens its own native file system, which every check and the manager's services
    // share.
    std::unique_ptr<FileSystem> files_ = make_native_file_system();
    // The uninstaller's place was not given: it follows the package.
    bool defaultUninstaller_ = false;
    std::unique_ptr<StartMenu> startMenu_;
    std::unique_ptr<ModRegistration> registration_;
};

int PackageRun::Refuse(int code, std::u16string text) {
    console_.error(program_ + u": " + text);
    return code;
}

bool PackageRun::MakeAbsolute() {
    // Empty paths are options that were not given and stay empty. The first path that cannot be
    // made absolute is reported and stops the run.
    for (std::u16string* path : {&options_.package, &options_.game, &options_.documents, &options_.uninstaller}) {
        if (path->empty()) continue;
        auto absolute = absolute_path(*files_, *path, kNativeSeparator);
        if (!absolute) {
            (void)Refuse(exit_code::kFailed, u"the current folder cannot be read: " +
                                                 utf8_to_utf16(absolute.error().message));
            return false;
        }
        *path = std::move(*absolute);
    }
    return true;
}

int PackageRun::Run() {
    // Paths become absolute before anything else, so every later message and the uninstaller path
    // that is recorded do not depend on the current folder.
    if (!MakeAbsolute()) return exit_code::kFailed;
    // Nothing is created, not even the documents folder, before the whole
    // package has been looked at.
    auto look = look_at_package(*files_, options_.package, shown(options_.package),
                                command_ == RunCommand::Uninstall ? u"uninstaller" : u"package");
    // Only a damaged package gets the note that nothing was written; the other refusals are shown
    // as they came.
    if (auto* refusal = std::get_if<PackageRefusal>(&look)) {
        if (refusal->exit_status == exit_code::kDamaged) refusal->why += u"\nThe package was refused; nothing was written.";
        return Refuse(refusal->exit_status, std::move(refusal->why));
    }
    const PackageCheck* check = &std::get<PackageCheck>(look);
    // The game folder is checked here only when it was given; an uninstall may take it from the
    // package later.
    if (!options_.game.empty() && !folder_exists(*files_, options_.game)) {
        return Refuse(exit_code::kUsage, u"the game folder " + shown(options_.game) + u" does not exist");
    }
    // A package whose "V1" mode is missing counts as an installer here.
    const bool uninstaller = check->mode == mod_description::kModeUninstaller;
    if (command_ == RunCommand::Install && uninstaller) {
        return Refuse(exit_code::kUsage,
                      shown(options_.package) + u" is an uninstaller; run it with the uninstall command");
    }
    if (command_ == RunCommand::Uninstall && !uninstaller) {
        return Refuse(exit_code::kUsage, shown(options_.package) + u" is an installer, not an uninstaller");
    }

    // An uninstaller settles its game folder from its recorded path; an installer settles where
    // its uninstaller goes. Either function returns kDone or the code of its refusal.
    if (int refused = uninstaller ? ChooseRecordedGame(check->uninstall_path) : ChooseUninstaller();
        refused != exit_code::kDone) {
        return refused;
    }
    // An uninstaller restores the folder it was written for; an
    // installation goes only into a folder that holds the game.
    if (!uninstaller && !options_.force) {
        // With --force, an installation goes ahead into a folder even when the game check would
        // refuse it.
        if (auto refusal = missing_game_refusal(*files_, options_.game)) return Refuse(exit_code::kUsage, *refusal);
    }

    // A game under Wine keeps its registry and documents in its prefix.
    GameFolderServices system = game_folder_services(options_.game);
    if (!system.note.empty()) console_.line(system.note);
    // A --documents option takes the place of the system's documents folder.
    if (options_.documents.empty()) options_.documents = system.documents;
    ConsoleDialogs dialogs(console_, options_.silent);
    const std::unique_ptr<Shell> systemShell = make_native_shell(*files_);
    ProgramShell shell(*systemShell, options_.documents);
    const std::unique_ptr<SelfDeleteService> selfDelete = make_program_self_delete(*files_);
    // Opened at its first use: only packages with registry records touch it.
    const std::unique_ptr<Registry> registry = std::move(system.registry);
    // system.registry was moved out just before, so only registry_folder is still moved from
    // system here.
    TQXActionManager manager(
        EngineServices{*files_, dialogs, shell, *selfDelete, registry.get(), std::move(system.registry_folder)});
    // The record set is built after the manager and before LoadData, and it is destroyed first
    // because it is declared after the manager.
    PackageRecordSet records(*files_, manager);
    manager.SetFileName(options_.package);
    manager.SetAutoInstall(true);
    manager.SetSilent(options_.silent);
    manager.wCurrentLanguage(options_.language);

    // A load error whose message starts with kPackageDamaged (rfind at position 0 tests the
    // prefix) is a damaged package; any other is a failure to read.
    if (Status loaded = manager.LoadData(); !loaded) {
        const std::string& message = loaded.error().message;
        if (message.rfind(kPackageDamaged, 0) == 0) {
            return Refuse(exit_code::kDamaged,
                          utf8_to_utf16(message) + u"\nThe package was refused; nothing was written.");
        }
        return Refuse(exit_code::kFailed, u"cannot load " + shown(options_.package) + u": " + utf8_to_utf16(message));
    }
    (void)records.ApplyDefaultChoice();
    // Registration is set up before the run starts so that Install can attach it to the manager.
    // With --no-register, registration_ stays null and Register and Unregister do nothing.
    if (!options_.no_register) StartRegistration(manager, registry.get());
    RunProgress progress(console_, manager);
    // The manager decides between install and uninstall from the loaded package, which the mode
    // checks above have already matched to the command.
    return manager.Installator() ? Install(manager, progress) : Uninstall(manager, progress, *selfDelete);
}

int PackageRun::ChooseUninstaller() {
    // Unlike an uninstaller, an installer carries no game folder of its own.
    if (options_.game.empty()) return Refuse(exit_code::kUsage, u"an installation needs the game folder (--game DIR)");
    if (options_.uninstaller.empty()) {
        defaultUninstaller_ = true;
        // This default is the game folder, the uninstaller folder, and the prefix joined to the
        // package's file name. Install may replace it once the chosen model is known.
        options_.uninstaller = with_trailing_separator(options_.game, kNativeSeparator) +
                               std::u16string(kUninstallerFolder) + kNativeSeparator +
                               std::u16string(kUninstallerPrefix) + std::u16string(path_file_name(options_.package));
    }
    // A given path and a default path are both refused when a folder already has that name.
    if (folder_exists(*files_, options_.uninstaller)) {
        return Refuse(exit_code::kUsage, u"the uninstaller's path " + shown(options_.uninstaller) + u" is a folder");
    }
    return exit_code::kDone;
}

int PackageRun::ChooseRecordedGame(const std::u16string& recorded) {
    // A game folder given on the command line takes the place of the one the uninstaller recorded.
    if (!options_.game.empty()) return exit_code::kDone;
    // The uninstaller knows the folder it was written for.
    if (recorded.empty()) {
        return Refuse(exit_code::kUsage, u"the uninstaller names no game folder; give it with --game DIR");
    }
    if (!folder_exists(*files_, recorded)) {
        return Refuse(exit_code::kUsage, u"the game folder the uninstaller was written for, " + shown(recorded) +
                                             u", does not exist; give the folder with --game DIR");
    }
    // The recorded folder is used from here on, and it is printed so that the user sees which
    // folder will be restored.
    options_.game = recorded;
    console_.line(u"Game folder: " + native_path_text(recorded));
    return exit_code::kDone;
}

int PackageRun::Install(TQXActionManager& manager, RunProgress& progress) {
    // Setting the game folder writes the archive mark; a fresh game's old
    // records go before anything looks at its uninstaller folder.
    if (registration_) registration_->AttachToManager();
    // The manager expects the game path to end with a separator.
    manager.wGamePath(with_trailing_separator(options_.game, kNativeSeparator));
    // The path is worked out again only when the user did not give it; a package with no model
    // name passes an empty name.
    if (defaultUninstaller_) {
        // A package that replaces a model names its uninstaller after the
        // model chosen, which is known once the package is loaded.
        options_.uninstaller = uninstaller_place(manager.GamePath(), path_file_name(options_.package),
                                                 manager.PackageIni().ReadString(u"RPM", u"REPLASE_MODEL_NAME", u""));
        if (folder_exists(*files_, options_.uninstaller)) {
            return Refuse(exit_code::kUsage,
                          u"the uninstaller's path " + shown(options_.uninstaller) + u" is a folder");
        }
    }
    const std::u16string& uninstaller = options_.uninstaller;
    // An uninstaller already there belongs to an earlier installation of
    // this mod into this folder and holds the originals from before it: it
    // is kept, and this run writes none.
    bool reused = file_exists(*files_, uninstaller);
    // An earlier uninstaller that holds no undo records is removed and written afresh; if the
    // removal fails, it is still treated as reused.
    if (reused && holds_no_undo_records(*files_, uninstaller) && files_->remove_file(uninstaller)) reused = false;
    // The folders this call creates are remembered so that they can be removed again if the run
    // leaves no uninstaller in them.
    auto created = create_missing_folders(*files_, path_parent(uninstaller));
    if (!created) {
        return Refuse(exit_code::kFailed, u"cannot create the uninstaller's folder: " +
                                              utf8_to_utf16(created.error().message) + u"\nNothing was installed.");
    }
    manager.SetUninstallFile(uninstaller);
    // A reused uninstaller already holds the originals from before the earlier installation, so no
    // new backup is written over it.
    manager.SetCreatingBacup(!reused);
    if (reused) {
        console_.line(u"The uninstaller of an earlier installation stays in place and serves this one too: " +
                      shown(uninstaller));
    }

    const RunOutcome outcome = manager.Start();
    progress.Finish(outcome == RunOutcome::Completed);
    // A run that left no uninstaller, for example one rolled back, removes only the folders that
    // this run created and that are empty.
    if (!file_exists(*files_, uninstaller)) remove_empty_folders(*files_, *created);

    // The text starts with a line break to follow another message; when it is printed on its own,
    // substr(1) drops that break.
    const std::u16string again = u"\nAfter mending the cause, run the uninstaller to put the game back: " + program_ +
                                 u" uninstall " + shown(uninstaller) + u" --game " + shown(options_.game);
    // Each outcome returns inside the switch; the return after it only keeps the compiler
    // satisfied for values outside the enum.
    switch (outcome) {
        case RunOutcome::Completed:
            console_.line(manager.Phrase(manager_phrase::kInstallationComplete));
            console_.line(u"Uninstaller: " + native_path_text(uninstaller));
            Register();
            return exit_code::kDone;
        case RunOutcome::NotStarted:
            return Refuse(exit_code::kFailed, u"the installation could not start: " +
                                                  utf8_to_utf16(manager.LastError().message) +
                                                  u"\nNothing was installed.");
        case RunOutcome::RolledBack:
            (void)Refuse(exit_code::kFailed,
                         u"the installation failed and was rolled back; the game folder is as it was.");
            ListFailures(manager);
            return exit_code::kFailed;
        case RunOutcome::Failed:
            // Only an installation over an earlier one's uninstaller ends
            // so: this run saved nothing of its own to roll back with.
            (void)Refuse(exit_code::kIncomplete,
                         u"the installation failed; the steps done before the failure stay in the game folder.");
            ListFailures(manager);
            // Only a reused uninstaller can restore the game after this outcome, so only then is
            // the uninstall command suggested.
            if (reused) console_.error(again.substr(1));
            return exit_code::kIncomplete;
        case RunOutcome::RollbackIncomplete:
            (void)Refuse(exit_code::kIncomplete,
                         u"the installation failed and the rollback could not restore everything. Left undone:");
            ListFailures(manager);
            // The hint is given only when the uninstaller file still exists to run.
            if (file_exists(*files_, uninstaller)) {
                console_.error(u"The uninstaller still holds the saved originals." + again);
            }
            return exit_code::kIncomplete;
    }
    return exit_code::kIncomplete;
}

int PackageRun::Uninstall(TQXActionManager& manager, RunProgress& progress, SelfDeleteService& selfDelete) {
    const std::u16string& game = options_.game;
    manager.wGamePath(with_trailing_separator(game, kNativeSeparator));
    // An uninstall restores from the package itself and writes no uninstaller.
    manager.SetCreatingBacup(false);

    const RunOutcome outcome = manager.Start();
    progress.Finish(outcome == RunOutcome::Completed);
    switch (outcome) {
        case RunOutcome::Completed:
            Unregister();
            // The registration is removed before the spent uninstaller, and a failure at either
            // step is only reported.
            RemoveSpentUninstaller(manager, selfDelete, game);
            console_.line(manager.Phrase(manager_phrase::kUninstallationComplete));
            return exit_code::kDone;
        case RunOutcome::Failed:
            (void)Refuse(exit_code::kFailed, u"some items could not be restored:");
            ListFailures(manager);
            console_.error(u"The uninstaller is kept: " + native_path_text(options_.package) +
                           u"\nRun it again after mending the cause.");
            return exit_code::kFailed;
        case RunOutcome::NotStarted:
            return Refuse(exit_code::kFailed, u"the uninstallation could not start: " +
                                                  utf8_to_utf16(manager.LastError().message) +
                                                  u"\nNothing was changed.");
        case RunOutcome::RolledBack:
        case RunOutcome::RollbackIncomplete:
            // These two fall out of the switch to the report of an unexpected end below.
            break;
    }
    // An uninstall never rolls back; these cannot occur.
    (void)Refuse(exit_code::kIncomplete, u"the uninstallation ended unexpectedly:");
    ListFailures(manager);
    return exit_code::kIncomplete;
}

void PackageRun::RemoveSpentUninstaller(TQXActionManager& manager, SelfDeleteService& selfDelete,
                                        const std::u16string& game) {
    // A silent engine run leaves the file to the program that handed it
    // over; here that is us.
    const Status removed =
        options_.silent ? selfDelete.delete_after_exit(options_.package) : manager.ScheduleSelfDelete();
    // On failure the file stays and the user is told to remove it, and the folder is left alone.
    if (!removed) {
        console_.error(program_ + u": the spent uninstaller " + shown(options_.package) + u" could not be removed (" +
                       utf8_to_utf16(removed.error().message) +
                       u"). Remove it by hand: running it again would put back the old files.");
        return;
    }
    // The uninstaller's folder inside the game folder goes with its last
    // uninstaller, as the installation created it.
    const std::u16string_view folder = path_parent(options_.package);
    // The folder is removed only when it is named like the uninstaller folder (ignoring case) and
    // lies directly in the game folder; remove_empty_folders leaves it when other files remain.
    if (equals_ignore_case(path_file_name(folder), kUninstallerFolder) && same_path(path_parent(folder), game)) {
        remove_empty_folders(*files_, {std::u16string(folder)});
    }
}

void PackageRun::StartRegistration(TQXActionManager& manager, Registry* registry) {
    startMenu_ = make_native_start_menu();
    // The shortcut runner and its arguments start empty, and the shortcut then targets the
    // uninstaller as it is.
    RegistrationServices services{*files_, registry, startMenu_.get(), {}, {}};
    if (!uninstallArguments_.empty()) {
        // Outside Windows an uninstaller does not start by itself: the
        // shortcut runs it through this program.
        auto self = own_program_path();
        // If the program's own path cannot be found, the runner fields stay empty and no warning
        // is given.
        if (self) {
            services.shortcut_runner = std::move(*self);
            services.shortcut_runner_arguments = uninstallArguments_;
        }
    }
    registration_ = std::make_unique<ModRegistration>(manager, std::move(services));
}

void PackageRun::Register() {
    if (!registration_) return;
    // Both steps are tried whatever the first one returns, and each failure becomes a separate
    // warning.
    WarnRegistration(registration_->SaveModInfo(), u"recorded in the registry");
    WarnRegistration(registration_->CreateShorcutToProgramms(), u"given a Start-menu shortcut");
}

void PackageRun::Unregister() {
    if (!registration_) return;
    WarnRegistration(registration_->RemoveModInfo(), u"removed from the registry's list of installed mods");
    WarnRegistration(registration_->DeleteShorcutFromProgramms(), u"removed from the Start menu");
}

void PackageRun::WarnRegistration(const Status& status, std::u16string_view what) {
    // Success prints nothing.
    if (status) return;
    console_.error(program_ + u": warning: the mod could not be " + std::u16string(what) + u": " +
                   utf8_to_utf16(status.error().message));
}

void PackageRun::ListFailures(const TQXActionManager& manager) {
    // Each failure the manager collected goes to the error stream on its own indented line.
    for (const std::u16string& failure : manager.Failures()) console_.error(u"  - " + failure);
}

}  // namespace

int run_package(RunCommand command, const RunOptions& options, const RunContext& context) {
    // The options are copied into a run that exists only for this call.
    return PackageRun(command, options, context).Run();
}

}  // namespace brindle
