#include "app/mod_registration.h"

#include <utility>

#include "actions/registry_action_accounts.h"
#include "app/archive_mark.h"
#include "app/decimal_separator.h"
#include "app/registration_values.h"
#include "app/start_menu_names.h"
#include "app/uninstaller_place.h"
#include "base/md5.h"
#include "base/path.h"
#include "base/text.h"
#include "engine/action_manager.h"
#include "platform/file_util.h"
#include "platform/folder_tree.h"
#include "platform/windows_command_line.h"
#include "platform/win_error.h"

namespace brindle {

namespace {

constexpr RegistryRoot kRoot = RegistryRoot::LocalMachine;
constexpr std::u16string_view kModSection = u"MOD_DESCRIPTION";
constexpr std::u16string_view kModelSection = u"RPM";
// REPLASE_MODEL's value for a package that replaces no model.
constexpr std::u16string_view kNoModel = u"null";

std::u16string game_key(std::u16string_view game) {
    return std::u16string(kTessalyKey) + u"\\" + std::u16string(game);
}

std::u16string folder_key(std::u16string_view game, std::u16string_view folder) {
    return game_key(game) + u"\\" + utf8_to_utf16(PathHash(folder));
}

// The program's file name without ".exe", as the entry records it: the
// last four characters go, whatever they are.
std::u16string name_without_exe(std::u16string_view path) {
    const std::u16string_view name = path_file_name(path);
    return std::u16string(name.substr(0, name.size() >= 4 ? name.size() - 4 : 0));
}

Error no_registry() {
    return make_error("this program has no registry to record installed mods in", win_error::kNotSupported);
}
Error no_start_menu() {
    return make_error("this program has no Start menu to put shortcuts into", win_error::kNotSupported);
}

bool is_missing(const Error& error) {
    return error.code == win_error::kFileNotFound || error.code == win_error::kPathNotFound;
}

}  // namespace

ModRegistration::ModRegistration(TQXActionManager& manager, RegistrationServices services)
    : manager_(manager), services_(std::move(services)) {}

void ModRegistration::AttachToManager() {
    manager_.OnSetAccount = [this](TQXLangSource& sender, std::u16string& wPath, std::u16string& wData) {
        zuActionManagerSetAccount(sender, wPath, wData);
    };
}

std::u16string ModRegistration::UninstallerPlace() const {
    return uninstaller_place(manager_.GamePath(), path_file_name(manager_.FileName()),
                             manager_.PackageIni().ReadString(kModelSection, u"REPLASE_MODEL_NAME", u""));
}

Status ModRegistration::SaveModInfo() {
    return SaveModInfoToRegisry(name_without_exe(manager_.FileName()), kGame, manager_.RegisteredGamePath(),
                                manager_.PackageIni().ReadString(kModSection, u"ID_MOD", u""));
}

Status ModRegistration::SaveModInfoToRegisry(std::u16string_view name, std::u16string_view game,
                                             std::u16string_view folder, std::u16string_view id) {
    if (services_.registry == nullptr) return no_registry();
    Registry& registry = *services_.registry;
    const std::u16string folderKey = folder_key(game, folder);
    const std::u16string entryKey = EntryKey(game, folder, id);
    // Without an id the entry's key would be the folder's own key, which
    // holds the account and every other mod.
    if (entryKey.empty()) {
        return make_error("the package names no mod id (ID_MOD); the mod was not registered",
                          win_error::kInvalidParameter);
    }
    const ModEntryFacts facts{std::u16string(name),      std::u16string(id),        manager_.Description(),
                              manager_.UninstallFile(), manager_.FileName(), user_decimal_separator()};

    // Taking the next account number reads "Account" and writes it back:
    // the registry action numbers under the same lock, so two installers
    // never hand out one number twice. The entry goes in the same
    // transaction, so a failure leaves neither half.
    return registry.exclusive(kAccountsLock, [&]() -> Status {
        BRINDLE_TRY(const bool existed, registry.key_exists(kRoot, folderKey));
        // A new folder gets the next number; "install" is the folder as
        // written now in either case.
        BRINDLE_CHECK(CreateAccount(registry, game, folder));
        BRINDLE_CHECK(
            registry.write_value(kRoot, folderKey, u"install", RegistryValue::String(std::u16string(folder))));
        if (existed) {
            // With a single account its values are written again, which
            // mends a key that lost them.
            BRINDLE_TRY(const uint32_t count, ReadAccountCount(registry, game));
            if (count == 1) {
                BRINDLE_CHECK(registry.write_value(kRoot, folderKey, u"GameName",
                                                   RegistryValue::String(AccountGameName(game, 1))));
                BRINDLE_CHECK(registry.write_value(kRoot, folderKey, u"AccountNum", RegistryValue::Dword(1)));
            }
        }
        BRINDLE_CHECK(registry.create_key(kRoot, entryKey));
        for (const RegistryEntry& value : mod_entry_values(manager_.PackageIni(), facts)) {
            BRINDLE_CHECK(registry.write_value(kRoot, entryKey, value.name, value.value));
        }
        // A key made by someone else may lack its number; it keeps the one
        // at hand then.
        auto number = registry.read_value(kRoot, folderKey, u"AccountNum");
        if (number && number->type == RegistryType::Dword && number->number > 0 && number->number <= 0x7fffffffu) {
            currentAccount_ = static_cast<int>(number->number);
        }
        return {};
    });
}

std::u16string ModRegistration::EntryKey(std::u16string_view game, std::u16string_view folder,
                                         std::u16string_view id) const {
    std::u16string model(trim(manager_.PackageIni().ReadString(kModelSection, u"REPLASE_MODEL", kNoModel)));
    // An empty model would name the Models key itself, and the uninstaller
    // would remove every model entry with it.
    if (model.empty()) model = kNoModel;
    if (model == kNoModel && id.empty()) return {};
    const std::u16string folderKey = folder_key(game, folder);
    return model == kNoModel ? folderKey + u"\\" + std::u16string(id) : folderKey + u"\\Models\\" + model;
}

std::u16string ModRegistration::ModEntryKey() const {
    return EntryKey(kGame, manager_.RegisteredGamePath(), manager_.PackageIni().ReadString(kModSection, u"ID_MOD", u""));
}

int ModRegistration::ReadFolderAccount(std::u16string_view game, std::u16string_view folder) {
    if (services_.registry == nullptr) return -1;
    auto value = services_.registry->read_value(kRoot, folder_key(game, folder), u"AccountNum");
    if (!value) return is_missing(value.error()) ? 0 : -1;
    if (value->type != RegistryType::Dword || value->number > 0x7fffffffu) return 0;
    return static_cast<int>(value->number);
}

int ModRegistration::GetCurrentAccount(std::u16string_view game) {
    const int account = ReadFolderAccount(game, manager_.RegisteredGamePath());
    if (account < 0) return -1;
    if (account > 0) currentAccount_ = account;
    return currentAccount_;
}

Expected<std::u16string> ModRegistration::ProgrammsFolder(int account) {
    if (services_.start_menu == nullptr) return no_start_menu();
    BRINDLE_TRY(const std::u16string programs, services_.start_menu->programs_folder());
    return start_menu_folder(programs, kGame, static_cast<uint32_t>(account < 1 ? 1 : account));
}

Status ModRegistration::CreateShorcutToProgramms() {
    (void)GetCurrentAccount(kGame);
    BRINDLE_TRY(const std::u16string folder, ProgrammsFolder(currentAccount_));
    const std::u16string& uninstaller = manager_.UninstallFile();
    const std::u16string name = shortcut_name(uninstaller);
    // A shortcut made by an earlier installation stays as it is.
    if (services_.start_menu->shortcut_exists(folder, name)) return {};
    if (services_.shortcut_runner.empty()) return services_.start_menu->create_shortcut(folder, name, uninstaller, u"");
    std::u16string arguments = services_.shortcut_runner_arguments;
    if (!arguments.empty()) arguments += u' ';
    arguments += quote_windows_argument(uninstaller);
    return services_.start_menu->create_shortcut(folder, name, services_.shortcut_runner, arguments);
}

Status ModRegistration::RemoveModInfo() {
    return RemoveModInfoFromRegistry(name_without_exe(manager_.FileName()), kGame, manager_.RegisteredGamePath(),
                                     manager_.PackageIni().ReadString(kModSection, u"ID_MOD", u""));
}

Status ModRegistration::RemoveModInfoFromRegistry(std::u16string_view /*name*/, std::u16string_view game,
                                                  std::u16string_view folder, std::u16string_view id) {
    if (services_.registry == nullptr) return no_registry();
    Registry& registry = *services_.registry;
    const std::u16string recorded = RecordedFolder(folder);

    BRINDLE_TRY(const bool gameKnown, registry.key_exists(kRoot, game_key(game)));
    if (!gameKnown) return {};
    std::u16string model(trim(manager_.PackageIni().ReadString(kModelSection, u"REPLASE_MODEL", kNoModel)));
    if (model.empty()) model = kNoModel;
    // Without an id the entry's key would be the folder's own key, which
    // holds the account and every other mod: nothing is removed then.
    if (model == kNoModel && id.empty()) return {};
    const std::u16string key = folder_key(game, recorded) + (model == kNoModel ? u"\\" + std::u16string(id)
                                                                                : u"\\Models\\" + model);
    BRINDLE_TRY(const bool exists, registry.key_exists(kRoot, key));
    if (!exists) return {};
    return registry.delete_key(kRoot, key);
}

std::u16string ModRegistration::RecordedFolder(std::u16string_view folder) const {
    // The folder the installation registered under, as it wrote it.
    std::u16string recorded = manager_.PackageIni().ReadString(kModSection, u"UNINSTALL_PATH", u"");
    // An installation recorded the folder as written; the registry names
    // it as its programs see it.
    if (recorded.empty()) {
        recorded = folder;
    } else if (const auto& registryFolder = manager_.Services().registry_folder) {
        recorded = registryFolder(recorded);
    }
    if (!recorded.empty() && !is_path_separator(recorded.back())) recorded += u'\\';
    return recorded;
}

Status ModRegistration::DeleteShorcutFromProgramms() {
    // Only the account number of this folder's own key says which Start-menu
    // folder holds the shortcut. Without one (a folder found fresh, or never
    // registered) the number at hand belongs to another folder, or to none:
    // a shortcut of the same name there is another installation's.
    // The folder is the one the installation registered, however the game
    // folder was named for this uninstall.
    const int account = ReadFolderAccount(kGame, RecordedFolder(manager_.RegisteredGamePath()));
    if (account < 0) return no_registry();
    if (account == 0) return {};
    currentAccount_ = account;
    BRINDLE_TRY(const std::u16string folder, ProgrammsFolder(account));
    BRINDLE_CHECK(services_.start_menu->delete_shortcut(folder, shortcut_name(manager_.FileName())));
    // The account's folder and the maker's folder above it go once they
    // are empty; either holding anything else stays.
    if (services_.files.remove_folder(folder)) {
        const std::u16string_view maker = path_parent(folder);
        if (equals_ignore_case(path_file_name(maker), kStartMenuMakerFolder)) (void)services_.files.remove_folder(maker);
    }
    return {};
}

Status ModRegistration::DeleteProgrammsFolder() { return DeleteProgrammsFolderOf(currentAccount_); }

Status ModRegistration::DeleteProgrammsFolderOf(int account) {
    // No account known: the folder of account 1 belongs to another game
    // folder.
    if (account < 1) return {};
    BRINDLE_TRY(const std::u16string folder, ProgrammsFolder(account));
    return services_.start_menu->delete_folder(folder);
}

void ModRegistration::SetCreatingBacup() {
    manager_.SetCreatingBacup(!file_exists(services_.files, manager_.UninstallFile()));
}

void ModRegistration::zuActionManagerSetAccount(TQXLangSource& /*sender*/, std::u16string& wPath,
                                                std::u16string& wData) {
    const std::u16string gamePath = manager_.GamePath();
    // The registry names the folder as its own programs see it.
    const std::u16string registered = manager_.RegisteredGamePath();
    const std::u16string hash = utf8_to_utf16(PathHash(registered));
    auto marked = write_archive_mark(services_.files, gamePath);
    if (marked && *marked) {
        // A fresh game: what was remembered of this folder is gone with the
        // old copy of the game. Failures are quiet, as the rest of it.
        const int account = ReadFolderAccount(kGame, registered);
        if (account > 0) currentAccount_ = account;
        if (services_.registry != nullptr) {
            const std::u16string key = folder_key(kGame, registered);
            if (auto exists = services_.registry->key_exists(kRoot, key); exists && *exists) {
                (void)services_.registry->delete_key(kRoot, key);
            }
        }
        // A link in the folder's place goes by itself; its target stays.
        (void)remove_folder_tree(services_.files, uninstaller_folder(gamePath));
        // Only the folder's own account: the number at hand may be another
        // folder's.
        (void)DeleteProgrammsFolderOf(account);
    }
    wData = game_key(kGame) + u"\\" + hash + u"\\models";
    wPath = u"name";
}

}  // namespace brindle
