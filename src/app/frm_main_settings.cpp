// The game folder and the settings kept between runs: which folder is
// proposed, how the user changes it, how it is checked, and the registry
// values that remember the two folders, the install type and the language.

#include "app/frm_main.h"
#include "app/frm_main_paths.h"
#include "app/game_folder_check.h"

#include "base/path.h"
#include "base/text.h"
#include "platform/file_util.h"

namespace brindle {

namespace {

using namespace main_window;

std::u16string settings_key(std::u16string_view game) {
    return std::u16string(kSettingsKeyPrefix) + std::u16string(game);
}

// "C:\" of "C:\a\b", "/" of "/a/b", "\" of "\a"; empty for a relative path.
std::u16string path_root(std::u16string_view path) {
    if (path.size() >= 2 && path[1] == u':') return std::u16string(path.substr(0, 2)) + u'\\';
    if (!path.empty() && is_path_separator(path.front())) return std::u16string(1, path.front());
    return {};
}

}  // namespace

std::vector<std::u16string> main_window::list_names(std::u16string_view list) { return executable_list_names(list); }

void TfrmMain::FollowEditPath() { zuActionManager.wGamePath(with_trailing_separator(edtPath.Text())); }

std::u16string TfrmMain::ReadSetting(RegistryRoot root, std::u16string_view key, std::u16string_view name) {
    auto value = Settings().read_value(root, key, name);
    if (!value || value->type != RegistryType::String) return {};
    return value->text;
}

void TfrmMain::WriteSetting(RegistryRoot root, std::u16string_view key, std::u16string_view name,
                            std::u16string_view value) {
    // A registry that cannot be written loses the setting, nothing else.
    (void)Settings().write_value(root, key, name, RegistryValue::String(std::u16string(value)));
}

std::u16string TfrmMain::PackageValue(std::u16string_view section, std::u16string_view key) {
    return zuActionManager.PackageIni().ReadString(section, key, u"");
}

std::u16string TfrmMain::ManualFallback() {
    auto documents = services_.engine.shell.documents_folder();
    const std::u16string base = documents ? *documents : std::u16string();
    const char16_t sep = separator_of(base);
    return base + sep + std::u16string(kManualFolderName) + sep;
}

void TfrmMain::SetEditPath(std::u16string text) {
    // SetText raises edtPathChange only for a new text; the manager follows
    // the box either way.
    edtPath.SetText(std::move(text));
}

bool TfrmMain::FolderHasGame(std::u16string_view folder, std::u16string_view list) {
    return folder_has_game(services_.engine.files, folder, list);
}

bool TfrmMain::GameRunning(std::u16string_view list) {
    Processes* processes = services_.app.processes;
    if (!processes) return false;
    for (const std::u16string& name : list_names(list)) {
        if (!name.empty() && processes->is_running(name)) return true;
    }
    return false;
}

std::u16string TfrmMain::EnsureFolder(std::u16string_view path) {
    FileSystem& files = services_.engine.files;
    if (path.empty()) return ManualFallback();
    if (folder_exists(files, path)) return std::u16string(path);
    const std::u16string root = path_root(path);
    if (!root.empty() && folder_exists(files, root) && create_folders(files, path)) return std::u16string(path);
    return ManualFallback();
}

std::u16string TfrmMain::BrowseForFolder(std::u16string_view title, std::u16string_view initial,
                                         std::u16string_view list, bool check) {
    std::optional<std::u16string> chosen;
    if (services_.app.folder_browser && services_.folder_browser_available) {
        chosen = services_.app.folder_browser->browse(title, initial);
        // The system's picker cannot refuse its OK button on a folder
        // without the game: such a choice counts as none.
        if (chosen && check && !FolderHasGame(with_trailing_separator(*chosen), list)) {
            ShowError(Phrase(window_phrase::kNoGameInFolder), u"");
            chosen.reset();
        }
    } else if (ShowOwnFolderChooser) {
        chosen = ShowOwnFolderChooser(title, initial, list, check);
    }
    if (!chosen || chosen->empty()) return {};
    return with_trailing_separator(*chosen);
}

std::u16string main_window::DefaultGameFolder(std::u16string_view drive, std::u16string_view defaultPath,
                                              std::u16string_view home) {
    // A drive written the POSIX way is a Wine prefix's "C:": the package's
    // Windows path continues below it with the same separator.
    if (!drive.empty() && separator_of(drive) == u'/') {
        std::u16string path(drive);
        for (const char16_t c : defaultPath) path.push_back(c == u'\\' ? u'/' : c);
        return with_trailing_separator(path);
    }
    if (drive.empty() && !home.empty()) return with_trailing_separator(home);
    const std::u16string fromDrive = with_trailing_separator(std::u16string(drive) + std::u16string(defaultPath));
    return fromDrive.empty() ? std::u16string(1, separator_of(defaultPath)) : fromDrive;
}

void TfrmMain::LoadSettingToRegistry(std::u16string_view game) {
    const std::u16string key = settings_key(game);
    ManualPath = ReadSetting(RegistryRoot::LocalMachine, key, u"ManualPath");
    AutoPath = ReadSetting(RegistryRoot::LocalMachine, key, u"AutoPath");

    const std::u16string driveDefault = DefaultGameFolder(
        services_.system_drive, PackageValue(u"MOD_DESCRIPTION", u"DEFAULT_PATH"), services_.home_folder);
    const std::u16string uninstallPath = PackageValue(u"MOD_DESCRIPTION", u"UNINSTALL_PATH");
    if (AutoPath.empty()) {
        if (zuActionManager.Installator() || uninstallPath.empty()) {
            AutoPath = driveDefault;
        } else {
            AutoPath = with_trailing_separator(uninstallPath);
        }
    }

    if (zuActionManager.Installator()) {
        const std::u16string type = ReadSetting(RegistryRoot::LocalMachine, key, u"InstallType");
        const bool automatic = type.empty() || type == u"1";
        zuActionManager.SetAutoInstall(automatic);
        lblSelectFolder.SetCaption(
            Phrase(automatic ? window_phrase::kSelectGameFolder : window_phrase::kSelectManualFolder));
        btnTypeInstall.SetItemIndex(automatic ? 0 : 1);
        // The values were read above; a non-empty one is what the user had.
        ManualPath = EnsureFolder(ManualPath);
        SetEditPath(automatic ? AutoPath : ManualPath);
    } else {
        zuActionManager.SetAutoInstall(true);
        btnTypeInstall.SetItemIndex(0);
        const std::u16string recorded = with_trailing_separator(uninstallPath.empty() ? AutoPath : uninstallPath);
        SetEditPath(FolderHasGame(recorded, kGameExeList) ? recorded : std::u16string());
    }

    const std::u16string language = ReadSetting(RegistryRoot::CurrentUser, kLanguageKey, u"Language");
    if (language.empty() || !zuLangManager.ChangeLanguage(language)) {
        // First start (no owner) or an unknown language (owned by the window).
        if (ShowLanguagePicker) ShowLanguagePicker(!language.empty());
        SaveLang();
    }
    FollowEditPath();
}

void TfrmMain::SaveSettingToRegistry(std::u16string_view game) {
    WriteSetting(RegistryRoot::LocalMachine, settings_key(game), u"InstallType",
                 zuActionManager.AutoInstall() ? u"1" : u"2");
}

void TfrmMain::SavePathToRegistry(std::u16string_view game) {
    WriteSetting(RegistryRoot::LocalMachine, settings_key(game),
                 zuActionManager.AutoInstall() ? u"AutoPath" : u"ManualPath", edtPath.Text());
}

void TfrmMain::SaveLang() {
    WriteSetting(RegistryRoot::CurrentUser, kLanguageKey, u"Language", zuLangManager.rDefaultLanguage());
}

void TfrmMain::Finished() {
    if (chkSave.Checked()) SaveSettingToRegistry(kGameName);
    SavePathToRegistry(kGameName);
    Close();
}

void TfrmMain::btnOpenClick() {
    const bool automatic = zuActionManager.AutoInstall();
    const std::u16string title =
        Phrase(automatic ? window_phrase::kSelectGameFolder : window_phrase::kSelectManualFolder);
    const std::u16string chosen =
        BrowseForFolder(title, zuActionManager.GamePath(), automatic ? kGameExeList : u"", automatic);
    if (!chosen.empty()) SetEditPath(chosen);
    FollowEditPath();
}

void TfrmMain::btnTypeInstallClick() {
    if (zuActionManager.AutoInstall()) {
        lblSelectFolder.SetCaption(Phrase(window_phrase::kSelectManualFolder));
        btnTypeInstall.SetItemIndex(1);
        zuActionManager.SetAutoInstall(false);
        SetEditPath(ManualPath);
    } else {
        lblSelectFolder.SetCaption(Phrase(window_phrase::kSelectGameFolder));
        btnTypeInstall.SetItemIndex(0);
        zuActionManager.SetAutoInstall(true);
        SetEditPath(AutoPath);
    }
    FollowEditPath();
    chkSave.SetChecked(false);
    chkSave.SetVisible(true);
    lblSave.SetVisible(true);
}

void TfrmMain::edtPathChange() { FollowEditPath(); }

void TfrmMain::edtPathClick() {
    // The box reads as a display over its picture, with a browse button
    // beside it; typing stays possible, but no caret blinks in it.
    edtPath.HideCaret();
}

void TfrmMain::imgLang3Click() {
    if (ShowLanguagePicker) ShowLanguagePicker(true);
    SaveLang();
}

bool TfrmMain::ChecksBeforeRun() {
    const std::u16string& gamePath = zuActionManager.GamePath();
    if (zuActionManager.AutoInstall() && !FolderHasGame(gamePath, kGameExeList)) {
        // The mod manager hears the refusal before the box.
        if (HandOff) {
            SendToManager(kFailed);
            ShowError(Phrase(window_phrase::kNoGameInFolder), u"");
            Terminate();
            return false;
        }
        ShowError(Phrase(window_phrase::kNoGameInFolder), u"");
        return false;
    }
    if (!zuActionManager.AutoInstall() && !HandOff && !folder_exists(services_.engine.files, gamePath)) {
        if (gamePath.empty()) {
            ShowError(Phrase(window_phrase::kCannotCreateFolder), Phrase(window_phrase::kError));
            return false;
        }
        // A folder that cannot be created falls back to the documents
        // folder when the run starts.
        (void)create_folders(services_.engine.files, gamePath);
    }
    return true;
}

}  // namespace brindle
