#pragma once
// Path text helpers of the main window: the folder texts it shows and
// checks are written either way (Windows "C:\Games\", POSIX "/games/").

#include <string>
#include <string_view>
#include <vector>

#include "base/path.h"

namespace brindle::main_window {

// The separator a path is written with: '/' for a POSIX path, else '\'.
inline char16_t separator_of(std::u16string_view path) {
    return !path.empty() && path.front() == u'/' ? u'/' : u'\\';
}

// The folder with its trailing separator (as the manager keeps GamePath);
// an empty text stays empty.
inline std::u16string with_trailing_separator(std::u16string_view path) {
    std::u16string result(path);
    if (!result.empty() && !is_path_separator(result.back())) result += separator_of(path);
    return result;
}

// The folder a game folder box starts with when nothing was saved: the
// package's DEFAULT_PATH (a Windows path from the drive's root) on the
// system drive `drive` ("C:", or a Wine prefix's drive_c written the POSIX
// way). Without a drive the path means nothing: the user's `home` folder,
// or, without one either, the root.
std::u16string DefaultGameFolder(std::u16string_view drive, std::u16string_view defaultPath,
                                 std::u16string_view home);

// The names of an executable list, each followed by "|"; a list without
// any "|" is one single name.
std::vector<std::u16string> list_names(std::u16string_view list);

}  // namespace brindle::main_window
