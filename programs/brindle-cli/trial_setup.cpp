/*
 * Prepares the setup that the plan and verify trial runs share, and formats paths for their
 * messages. prepare_trial makes every given path absolute and runs the package and game checks in
 * a fixed order. At the first failure it prints a message, sets the exit code and stops. On
 * success it returns a TrialSetup that owns the file system, the registry (possibly null), the
 * shells and the checked paths. game_relative relies on setup.game ending in a separator.
 */
#include "brindle-cli/trial_setup.h"

#include <algorithm>
#include <filesystem>

#include "base/path.h"
#include "base/text.h"
#include "common/package_file_check.h"
#include "common/exit_codes.h"
#include "common/game_check.h"
#include "common/game_folder_services.h"
#include "common/native_program.h"
#include "common/package_check.h"
#include "common/program_folders.h"
#include "platform/file_util.h"
#include "platform/native_file_system.h"
#include "platform/native_services.h"
#include "presentation/mod_description_record.h"
#ifndef _WIN32
#include "platform/posix/sqlite_registry.h"
#endif

namespace brindle {

namespace {

// Outside Windows the registry is a database file. When its location is unknown, the file is
// absent or it cannot be checked, no registry is returned, so nothing gets created. On Windows the
// native registry is always opened.
std::unique_ptr<Registry> ExistingRegistry() {
#ifndef _WIN32
    std::error_code ignored;
    const auto database = default_registry_database();
    if (!database || !std::filesystem::exists(*database, ignored)) return nullptr;
#endif
    return make_native_registry();
}

}  // namespace

std::u16string shown_path(std::u16string_view path) { return u"'" + native_path_text(path) + u"'"; }

std::u16string game_relative(std::u16string_view path, std::u16string_view game) {
    // Separators compare equal whichever way they lean.
    auto same = [](char16_t a, char16_t b) {
        return is_path_separator(a) ? is_path_separator(b) : to_upper(a) == to_upper(b);
    };
    if (path.size() > game.size() && std::equal(game.begin(), game.end(), path.begin(), same)) {
        return native_path_text(path.substr(game.size()));
    }
    return native_path_text(path);
}

std::optional<TrialSetup> prepare_trial(const RunOptions& options, std::u16string_view command, bool needs_game,
                                        Console& console, int& code) {
    const std::u16string program = u"brindle-cli " + std::u16string(command);
    // Prints the message under the command's name, as in "brindle-cli plan: ...", stores the exit
    // code in code and yields no setup.
    auto refuse = [&](int exit, std::u16string text) -> std::optional<TrialSetup> {
        console.error(program + u": " + text);
        code = exit;
        return std::nullopt;
    };
    TrialSetup setup;
    setup.files = make_native_file_system();
    RunOptions paths = options;
    // Empty paths stay empty, which keeps documents and uninstaller optional. An unreadable
    // current folder fails the run with exit 1.
    for (std::u16string* path : {&paths.package, &paths.game, &paths.documents, &paths.uninstaller}) {
        if (path->empty()) continue;
        auto absolute = absolute_path(*setup.files, *path, kNativeSeparator);
        if (!absolute) {
            return refuse(exit_code::kFailed,
                          u"the current folder cannot be read: " + utf8_to_utf16(absolute.error().message));
        }
        *path = std::move(*absolute);
    }
    // The package file and the game folder are checked before the package is read, so a missing
    // path is a usage error (exit 2) and not a read failure.
    if (auto refusal = package_file_refusal(*setup.files, paths.package, shown_path(paths.package))) {
        return refuse(exit_code::kUsage, *refusal);
    }
    if (!folder_exists(*setup.files, paths.game)) {
        return refuse(exit_code::kUsage, u"the game folder " + shown_path(paths.game) + u" does not exist");
    }
    auto check = check_package(*setup.files, paths.package);
    if (!check) {
        return refuse(exit_code::kFailed,
                      u"cannot read " + shown_path(paths.package) + u": " + utf8_to_utf16(check.error().message));
    }
    if (!check->damage.empty()) {
        return refuse(exit_code::kDamaged, u"package damaged: " + utf8_to_utf16(check->damage));
    }
    if (check->mode == mod_description::kModeUninstaller) {
        return refuse(exit_code::kUsage, shown_path(paths.package) + u" is an uninstaller; " + std::u16string(command) +
                                             u" takes the package that installs the mod");
    }
    // The check that the game is present reads options.force; verify passes needs_game false and
    // skips it.
    if (needs_game && !options.force) {
        if (auto refusal = missing_game_refusal(*setup.files, paths.game)) return refuse(exit_code::kUsage, *refusal);
    }
    // A game under Wine keeps its registry and documents in its prefix.
    // The prefix's registry is only read here: the trial run records its
    // changes in an overlay above it.
    GameFolderServices system = game_folder_services(paths.game);
    if (!system.note.empty()) console.error(system.note);
    // A --documents folder given by the user wins over the one the game folder services name.
    if (paths.documents.empty()) paths.documents = system.documents;
    // With a Wine prefix the prefix's registry is used; otherwise only a registry that already
    // exists is opened, so setup.registry may be null.
    setup.registry = system.registry_folder ? std::move(system.registry) : ExistingRegistry();
    setup.registry_folder = std::move(system.registry_folder);
    setup.systemShell = make_native_shell(*setup.files);
    setup.shell = std::make_unique<ProgramShell>(*setup.systemShell, paths.documents);
    setup.package = std::move(paths.package);
    setup.game = with_trailing_separator(paths.game, kNativeSeparator);
    setup.uninstaller = std::move(paths.uninstaller);
    return setup;
}

}  // namespace brindle
