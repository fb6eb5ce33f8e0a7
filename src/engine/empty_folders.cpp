#include "engine/empty_folders.h"

#include <string>

#include "base/path.h"

namespace brindle {

namespace {

// Deeper trees are kept rather than walked.
constexpr int kMaxDepth = 64;

bool is_link(uint32_t attributes) { return (attributes & file_attr::kReparsePoint) != 0; }

bool remove_tree(FileSystem& files, std::u16string_view folder, int depth) {
    if (depth > kMaxDepth) return false;
    auto entries = files.list_folder(folder);
    if (!entries) return false;
    bool empty = true;
    for (const FolderEntry& entry : *entries) {
        // A folder link is an entry like a file: what it leads to is not
        // this tree's, and it stays.
        if (!entry.is_folder || is_link(entry.attributes) ||
            !remove_tree(files, path_join(folder, entry.name), depth + 1)) {
            empty = false;
        }
    }
    return empty && files.remove_folder(folder).has_value();
}

}  // namespace

bool remove_empty_folder_tree(FileSystem& files, std::u16string_view folder) {
    const std::u16string_view top = path_without_trailing_separator(folder);
    auto attributes = files.attributes(top);
    if (!attributes || is_link(*attributes)) return false;
    return remove_tree(files, top, 0);
}

}  // namespace brindle
