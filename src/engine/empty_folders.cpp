#include "engine/empty_folders.h"

#include <string>

#include "base/path.h"

namespace brindle {

namespace {

// Deeper trees are kept rather than walked: a folder link that leads back
// up would otherwise never end.
constexpr int kMaxDepth = 64;

bool remove_tree(FileSystem& files, std::u16string_view folder, int depth) {
    if (depth > kMaxDepth) return false;
    auto entries = files.list_folder(folder);
    if (!entries) return false;
    bool empty = true;
    for (const FolderEntry& entry : *entries) {
        if (!entry.is_folder || !remove_tree(files, path_join(folder, entry.name), depth + 1)) empty = false;
    }
    return empty && files.remove_folder(folder).has_value();
}

}  // namespace

bool remove_empty_folder_tree(FileSystem& files, std::u16string_view folder) {
    return remove_tree(files, path_without_trailing_separator(folder), 0);
}

}  // namespace brindle
