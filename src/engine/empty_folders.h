#pragma once
// Removal of folder trees that hold no files, as left behind when a mod's
// files have been taken out again.

#include <string_view>

#include "platform/file_system.h"

namespace brindle {

// Removes `folder` bottom-up when every entry in it is a folder that is
// itself removed this way; a folder holding a file anywhere below stays,
// and so do its parents. Folder links are never followed: a link stays,
// and so does the folder holding it; `folder` itself as a link is left
// alone. The tree is walked through open folders, so no name read from it
// becomes path text again; a folder whose listing fails (it holds a name
// with a backslash) stays. True when `folder` is gone.
bool remove_empty_folder_tree(FileSystem& files, std::u16string_view folder);

}  // namespace brindle
