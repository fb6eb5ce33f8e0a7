#pragma once
// Names of the Start-menu entries of installed mods: the maker's folder
// "Tessaly" in the programs folder, one subfolder per account named like
// the account's "GameName", and in it one shortcut per uninstaller, named
// after the uninstaller's file without its extension.

#include <cstdint>
#include <string>
#include <string_view>

namespace brindle {

inline constexpr std::u16string_view kStartMenuMakerFolder = u"Tessaly";

// <programs>\Tessaly\<game> for account 1, <programs>\Tessaly\<game>(<n>)
// from 2 on (the account's "GameName"), joined with the separator the
// programs folder is written with.
std::u16string start_menu_folder(std::u16string_view programs, std::u16string_view game, uint32_t account);

// The shortcut's name: the uninstaller's file name without its extension.
std::u16string shortcut_name(std::u16string_view uninstaller_path);

}  // namespace brindle
