#pragma once
// Paths as the Win32 file functions take them at any length. Without the
// "\\?\" prefix the system refuses a path of 260 characters or more (248
// for a folder to create), and game folders and mod files can lie deeper.

#include <string>
#include <string_view>

namespace brindle {

// `path` made full and then prefixed: "\\?\" before a drive path,
// "\\?\UNC\" in place of the "\\" of a network path. The full path is the
// system's own (GetFullPathNameW), so "/" separators, "." and ".." and
// relative paths mean what they meant without the prefix. Paths that
// already name a device or an extended path ("\\.\", "\\?\") are left as
// they are, with "/" made "\". An empty path stays empty, for the system
// to refuse as before.
std::wstring win32_long_path(std::u16string_view path);

}  // namespace brindle
