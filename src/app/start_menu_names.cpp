/*
 * Composes the Start-menu folder and shortcut names from the programs folder, the account's game
 * name and the uninstaller path.
 */
#include "app/start_menu_names.h"

#include "actions/registry_action_accounts.h"
#include "base/path.h"

namespace brindle {

std::u16string start_menu_folder(std::u16string_view programs, std::u16string_view game, uint32_t account) {
    const std::u16string_view base = path_without_trailing_separator(programs);
    // '/' is used only when the base has a '/' and no '\', so "/home/u/Programs/" gives
    // "/home/u/Programs/Tessaly/" followed by the account's game name.
    const char16_t separator =
        base.find(u'\\') == std::u16string_view::npos && base.find(u'/') != std::u16string_view::npos ? u'/' : u'\\';
    return std::u16string(base) + separator + std::u16string(kStartMenuMakerFolder) + separator +
           AccountGameName(game, account);
}

std::u16string shortcut_name(std::u16string_view uninstaller_path) {
    const std::u16string_view name = path_file_name(uninstaller_path);
    // rfind cuts only the last extension: "Uninstall a.b.exe" becomes "Uninstall a.b".
    const size_t dot = name.rfind(u'.');
    // A name that is all extension (".exe") keeps it: a shortcut needs a name.
    if (dot == std::u16string_view::npos || dot == 0) return std::u16string(name);
    return std::u16string(name.substr(0, dot));
}

}  // namespace brindle
