#pragma once
// ModRegistration: the record of installed mods that the installer keeps in
// the registry for the mod manager and later installers, the uninstaller's
// place in the game folder and its Start-menu shortcut. The main window and
// the command-line programs share it; the window's methods of the same
// names hand their work to it.
//
// Registry layout, under HKEY_LOCAL_MACHINE (shared with the registry
// action, see actions/registry_action_accounts.h):
//
//   SOFTWARE\Tessaly\<game>                   "Account"     DWORD   folders registered so far
//   SOFTWARE\Tessaly\<game>\<hash>            "install"     string  the game folder, trailing separator
//                                             "GameName"    string  <game>, or <game>(n) from 2 on
//                                             "AccountNum"  DWORD   this folder's number, from 1
//   ...\<hash>\<ID_MOD>                       a mod without model replacement
//   ...\<hash>\Models\<REPLASE_MODEL>         a mod that replaced that model
//
// A mod entry holds strings only (see registration_values.h). <hash> is
// PathHash of the game folder as the registry names it (the manager's
// RegisteredGamePath: GamePath exactly as written, or for a game in a Wine
// prefix the Windows path the prefix's programs know it by).
//
// Everything here is quiet by design: the window shows no message when the
// registry or the Start menu cannot be used. The calls still return what
// went wrong, so a console program can say so.

#include <string>
#include <string_view>
#include <utility>

#include "base/expected.h"
#include "platform/file_system.h"
#include "platform/registry.h"
#include "platform/start_menu.h"

namespace brindle {

class TQXActionManager;
class TQXLangSource;

struct RegistrationServices {
    RegistrationServices(FileSystem& files, Registry* registry = nullptr, StartMenu* start_menu = nullptr,
                         std::u16string shortcut_runner = {}, std::u16string shortcut_runner_arguments = {})
        : files(files), registry(registry), start_menu(start_menu), shortcut_runner(std::move(shortcut_runner)),
          shortcut_runner_arguments(std::move(shortcut_runner_arguments)) {}

    FileSystem& files;
    // Null: nothing is registered (the calls report it).
    Registry* registry = nullptr;
    // Null: no shortcuts.
    StartMenu* start_menu = nullptr;
    // What the Start-menu shortcut starts. Empty: the uninstaller itself
    // (Windows). Otherwise this program, given the uninstaller's path as
    // its argument (systems that cannot start a Windows program directly).
    std::u16string shortcut_runner;
    // Arguments the runner takes before the uninstaller's path (a
    // Windows-style command line, e.g. "uninstall").
    std::u16string shortcut_runner_arguments;
};

class ModRegistration {
public:
    // The game this build serves, as the registry paths name it.
    static constexpr std::u16string_view kGame = u"GTA San Andreas";

    // Reads from `manager`: PackageIni, FileName (the running installer or
    // uninstaller), GamePath, Description and UninstallFile; sets its
    // CreatingBacup. Both outlive this object.
    ModRegistration(TQXActionManager& manager, RegistrationServices services);

    // The account number of the current game folder as last read or
    // assigned; 0 before any.
    int CurrentAccount() const { return currentAccount_; }
    void SetCurrentAccount(int account) { currentAccount_ = account; }

    // Registers the installed mod: installer after a successful automatic
    // run (also in hand-off mode).
    Status SaveModInfo();
    // The registry work of SaveModInfo: `name` is the installer's file name
    // without ".exe", `folder` the game folder with its trailing separator,
    // `id` the mod's ID_MOD. Gives the folder an account when it has none
    // (numbering is serialised machine-wide) and writes the mod's entry.
    Status SaveModInfoToRegisry(std::u16string_view name, std::u16string_view game, std::u16string_view folder,
                                std::u16string_view id);
    // Reads the current game folder's "AccountNum" into CurrentAccount and
    // returns CurrentAccount (-1 when the registry cannot be used at all).
    // A folder without a key leaves CurrentAccount as it was.
    int GetCurrentAccount(std::u16string_view game);
    // The key SaveModInfo writes the mod's entry to in the current game
    // folder; empty when the package names no model and no mod id.
    std::u16string ModEntryKey() const;

    // Creates the Start-menu shortcut to UninstallFile in the folder of the
    // current account (installer, normal mode only). An existing shortcut
    // stays as it is.
    Status CreateShorcutToProgramms();

    // Removes the mod's entry: uninstaller after a successful automatic run
    // (also in hand-off mode). The account and the other mods stay.
    Status RemoveModInfo();
    // The registry work of RemoveModInfo. The folder is the one the
    // uninstaller records ("UNINSTALL_PATH"), else `folder`.
    Status RemoveModInfoFromRegistry(std::u16string_view name, std::u16string_view game, std::u16string_view folder,
                                     std::u16string_view id);
    // Deletes the running uninstaller's shortcut from the Start-menu folder
    // of the game folder's own account; the Start-menu folder stays. A
    // game folder without an account number deletes nothing.
    Status DeleteShorcutFromProgramms();
    // Deletes the Start-menu folder of CurrentAccount with its content.
    // Account numbers below 1 (none known) delete nothing.
    Status DeleteProgrammsFolder();

    // The manager writes an uninstaller only when none is at UninstallFile:
    // an uninstaller from an earlier installation of the same mod into the
    // same folder stays and serves this one too.
    void SetCreatingBacup();

    // The manager's OnSetAccount handler, raised whenever GamePath is set.
    // Writes the archive mark into the game's main archive; a game folder
    // that did not carry it yet is fresh, and its old records, uninstaller
    // folder and Start-menu folder go. Then points the data records at the
    // folder's models key (wData) and its "name" value (wPath).
    void zuActionManagerSetAccount(TQXLangSource& sender, std::u16string& wPath, std::u16string& wData);
    // Makes zuActionManagerSetAccount the manager's OnSetAccount handler.
    void AttachToManager();

    // Where the uninstaller of this package goes in the current game
    // folder (see uninstaller_place.h); the window sets the manager's
    // UninstallFile to it before a run.
    std::u16string UninstallerPlace() const;

private:
    // The game folder the running uninstaller was written for, as the
    // registry names it (`folder` when it records none), with a trailing
    // separator.
    std::u16string RecordedFolder(std::u16string_view folder) const;
    // The entry key of a mod in `folder`; empty when there is none to write.
    std::u16string EntryKey(std::u16string_view game, std::u16string_view folder, std::u16string_view id) const;
    // The "AccountNum" of `folder`'s own key: 0 when the key or the value
    // is missing, -1 when the registry cannot be used.
    int ReadFolderAccount(std::u16string_view game, std::u16string_view folder);
    Status DeleteProgrammsFolderOf(int account);
    // Start-menu folder of `account`, with the programs folder in front.
    Expected<std::u16string> ProgrammsFolder(int account);

    TQXActionManager& manager_;
    RegistrationServices services_;
    int currentAccount_ = 0;
};

}  // namespace brindle
