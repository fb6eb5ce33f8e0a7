#pragma once
// Folder trees through the file service: removing one with everything in
// it, and listing a folder's subfolders for a folder chooser.

#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"
#include "platform/file_system.h"

namespace brindle {

// Removes `folder` and all it holds, read-only files included. The tree is
// walked through open folders (FileSystem::open_folder), so no name read
// from it becomes path text again: a link inside is removed itself, never
// what it points to, a subfolder swapped for a link during the walk is
// refused, and a folder holding a name with a backslash is refused before
// anything in it is removed. `folder` itself as a link goes by itself. A
// missing folder is success; a tree deeper than 64 folders is refused; the
// first failure stops the removal and is returned.
Status remove_folder_tree(FileSystem& fs, std::u16string_view folder);

// The names of the folders in `folder` (links to folders included, as a
// chooser may well pass through them); empty when it cannot be listed.
std::vector<std::u16string> subfolder_names(FileSystem& fs, std::u16string_view folder);

}  // namespace brindle
