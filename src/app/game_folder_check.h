#pragma once
// Whether a folder holds the game: the test the window makes before it
// installs into a folder, shared with the programs that install without a
// window, so that all of them refuse the same folders.

#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace brindle {

// The game's executable list: file names, each followed by "|".
inline constexpr std::u16string_view kGameExecutableList = u"gta_sa.exe|gta-sa.exe|";

// The names of an executable list, each followed by "|"; a list without
// any "|" is one single name.
std::vector<std::u16string> executable_list_names(std::u16string_view list);

// True when `folder` followed directly by one of the list's names is an
// existing file. `folder` ends with its separator; nothing is inserted.
bool folder_has_game(FileSystem& files, std::u16string_view folder, std::u16string_view list);

}  // namespace brindle
