#pragma once
// The path a Windows program running in a Wine prefix sees for a Unix path.
// The prefix's dosdevices folder holds one link per drive ("c:" normally
// pointing at ../drive_c, "z:" at /): the drive whose target holds the path
// names it. Programs in the prefix know a game folder only in that form,
// so whatever they look up by the folder's text must be written with it.

#include <optional>
#include <string>
#include <string_view>

namespace brindle {

// "C:\Games\GTA\" for <prefix>/drive_c/Games/GTA/: drive letter upper-case,
// backslashes, and a trailing backslash when `path` ends in a slash (a
// drive's root always has one). Of the drives holding the path, the one
// with the longest target wins (c: before z:). The path is matched as
// written first, then with its links resolved. Empty when no drive holds it.
std::optional<std::string> wine_windows_path(std::string_view prefix, std::string_view path);

}  // namespace brindle
