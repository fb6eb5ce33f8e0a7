#pragma once
// Folder work of the programs around a run: paths from the command line
// made absolute (the engine changes the current folder while it installs),
// and the uninstaller's folder, which a run creates when it is missing and
// removes again when it is left empty.

#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"
#include "platform/file_system.h"

namespace brindle {

// The folder inside the game folder that holds the uninstallers, as the
// installer window places them: "<game>\Tessaly\Uninstall <package name>".
inline constexpr std::u16string_view kUninstallerFolder = u"Tessaly";
inline constexpr std::u16string_view kUninstallerPrefix = u"Uninstall ";

// `path` as an absolute path without "." and ".." components, written
// with `separator`: relative paths are taken from the current folder.
Expected<std::u16string> absolute_path(FileSystem& files, std::u16string_view path, char16_t separator);

// `path` ending in `separator`, as a folder path is stored.
std::u16string with_trailing_separator(std::u16string_view path, char16_t separator);

// Creates `folder` and any missing parents; gives the folders it created,
// outermost first.
Expected<std::vector<std::u16string>> create_missing_folders(FileSystem& files, std::u16string_view folder);

// Removes the given folders, innermost first, as long as they are empty.
void remove_empty_folders(FileSystem& files, const std::vector<std::u16string>& folders);

// Whether two paths name the same place, compared as Windows compares
// them: without case, either separator, trailing separators ignored.
bool same_path(std::u16string_view a, std::u16string_view b);

}  // namespace brindle
