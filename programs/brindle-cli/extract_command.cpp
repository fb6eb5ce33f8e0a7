/*
 * Runs "extract". It makes the given paths absolute, then refuses a missing or non-package file, a
 * target path that is a file, a damaged package and an uninstaller. It then loads the package into
 * an action manager with auto-install, backups and silence set from the options, and starts the
 * run with the target folder as the game path. Each way the run can end maps to one exit code from
 * exit_code.
 */
#include "brindle-cli/extract_command.h"

#include <memory>
#include <string>

#include "base/path.h"
#include "base/text.h"
#include "common/package_file_check.h"
#include "common/console_dialogs.h"
#include "common/exit_codes.h"
#include "common/game_folder_services.h"
#include "common/native_program.h"
#include "common/package_check.h"
#include "common/package_record_set.h"
#include "common/program_folders.h"
#include "common/program_self_delete.h"
#include "common/program_shell.h"
#include "common/run_progress.h"
#include "engine/action_manager.h"
#include "engine/manager_phrases.h"
#include "engine/package_reader.h"
#include "platform/file_util.h"
#include "platform/native_file_system.h"
#include "platform/native_services.h"
#include "presentation/mod_description_record.h"

namespace brindle {

namespace {

constexpr std::u16string_view kProgram = u"brindle-cli";

// Quotes a path in its native spelling for messages.
std::u16string shown(std::u16string_view path) { return u"'" + native_path_text(path) + u"'"; }

// Prints "brindle-cli: text" as an error and returns code, so every refusal is a single return
// statement.
int refuse(Console& console, int code, const std::u16string& text) {
    console.error(std::u16string(kProgram) + u": " + text);
    return code;
}

}  // namespace

int run_extract(const RunOptions& given, Console& console) {
    const std::unique_ptr<FileSystem> files = make_native_file_system();
    RunOptions options = given;
    // Each path that was given is made absolute against the current folder. An empty documents
    // path stays empty so that it can be filled in below.
    for (std::u16string* path : {&options.package, &options.game, &options.documents}) {
        if (path->empty()) continue;
        auto absolute = absolute_path(*files, *path, kNativeSeparator);
        if (!absolute) {
            return refuse(console, exit_code::kFailed,
                          u"the current folder cannot be read: " + utf8_to_utf16(absolute.error().message));
        }
        *path = std::move(*absolute);
    }
    if (auto refusal = package_file_refusal(*files, options.package, shown(options.package))) {
        return refuse(console, exit_code::kUsage, *refusal);
    }
    // Only an existing file is refused here; a missing folder is created later, once the package
    // has passed every check.
    if (file_exists(*files, options.game)) {
        return refuse(console, exit_code::kUsage, shown(options.game) + u" is a file, not a folder");
    }

    // The whole package is looked at before the folder is made.
    auto check = check_package(*files, options.package);
    // An error here means the file could not be read, which gives kFailed; damage found in a
    // readable file gives kDamaged.
    if (!check) {
        return refuse(console, exit_code::kFailed,
                      u"cannot read " + shown(options.package) + u": " + utf8_to_utf16(check.error().message));
    }
    if (!check->damage.empty()) {
        return refuse(console, exit_code::kDamaged, u"package damaged: " + utf8_to_utf16(check->damage) +
                                                        u"\nThe package was refused; nothing was written.");
    }
    if (check->mode == mod_description::kModeUninstaller) {
        return refuse(console, exit_code::kUsage,
                      shown(options.package) + u" is an uninstaller; only an installer can be extracted");
    }

    // A game folder in a Wine prefix takes the documents records into the
    // prefix's user folder. Extraction writes no registry.
    if (options.documents.empty()) {
        // This runs only when --documents was not given.
        GameFolderServices system = game_folder_services(options.game);
        if (!system.note.empty()) console.line(system.note);
        options.documents = system.documents;
    }
    ConsoleDialogs dialogs(console, options.silent);
    const std::unique_ptr<Shell> systemShell = make_native_shell(*files);
    ProgramShell shell(*systemShell, options.documents);
    const std::unique_ptr<SelfDeleteService> selfDelete = make_program_self_delete(*files);
    TQXActionManager manager(EngineServices{*files, dialogs, shell, *selfDelete});
    // The record set is built on the manager before LoadData. Its default choice is applied after
    // loading, and the result of that is discarded.
    PackageRecordSet records(*files, manager);
    manager.SetFileName(options.package);
    manager.SetAutoInstall(false);
    manager.SetCreatingBacup(false);
    manager.SetSilent(options.silent);
    manager.wCurrentLanguage(options.language);

    if (Status loaded = manager.LoadData(); !loaded) {
        const std::string& message = loaded.error().message;
        // A load error whose message begins with kPackageDamaged counts as damage, like check's
        // damage above.
        if (message.rfind(kPackageDamaged, 0) == 0) {
            return refuse(console, exit_code::kDamaged,
                          utf8_to_utf16(message) + u"\nThe package was refused; nothing was written.");
        }
        return refuse(console, exit_code::kFailed,
                      u"cannot load " + shown(options.package) + u": " + utf8_to_utf16(message));
    }
    (void)records.ApplyDefaultChoice();

    // The folders created here are returned so that a run that never started can remove the empty
    // ones.
    auto created = create_missing_folders(*files, options.game);
    if (!created) {
        return refuse(console, exit_code::kFailed,
                      u"cannot create " + shown(options.game) + u": " + utf8_to_utf16(created.error().message));
    }
    // The run puts the package's own folder below DIR.
    manager.wGamePath(with_trailing_separator(options.game, kNativeSeparator));

    RunProgress progress(console, manager);
    const RunOutcome outcome = manager.Start();
    progress.Finish(outcome == RunOutcome::Completed);
    // Read after Start rather than taken from options.game, so the messages name the folder the
    // run used.
    const std::u16string folder = manager.GamePath();
    switch (outcome) {
        case RunOutcome::Completed:
            console.line(manager.Phrase(manager_phrase::kExtractionComplete));
            console.line(u"Extracted into: " + native_path_text(folder));
            console.line(u"Instructions: " + native_path_text(folder + u"readme.txt"));
            return exit_code::kDone;
        case RunOutcome::NotStarted:
            // Only a run that never started removes the folders; after a failure, the extracted
            // files stay where they are.
            remove_empty_folders(*files, *created);
            return refuse(console, exit_code::kFailed,
                          u"the extraction could not start: " + utf8_to_utf16(manager.LastError().message));
        case RunOutcome::Failed:
        case RunOutcome::RolledBack:
        case RunOutcome::RollbackIncomplete:
            break;
    }
    (void)refuse(console, exit_code::kIncomplete,
                 u"the extraction failed; the files extracted before the failure stay in " + shown(folder) +
                     u" (the game folder was not touched):");
    for (const std::u16string& failure : manager.Failures()) console.error(u"  - " + failure);
    return exit_code::kIncomplete;
}

}  // namespace brindle
