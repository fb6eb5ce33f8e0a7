#include "engine/empty_folders.h"

#include <string>

#include "base/path.h"

namespace brindle {

namespace {

// Deeper trees are kept rather than walked.
constexpr int kMaxDepth = 64;

bool is_link(uint32_t attributes) { return (attributes & file_attr::kReparsePoint) != 0; }

// Removes the empty subfolders of `folder`, walked through open folders;
// true when nothing is left in it. A listing that fails (a name with a
// backslash in it, say) keeps the folder and its parents.
bool remove_empty_contents(Folder& folder, int depth) {
    if (depth > kMaxDepth) return false;
    auto entries = folder.list();
    if (!entries) return false;
    bool empty = true;
    for (const FolderEntry& entry : *entries) {
        // A folder link is an entry like a file: what it leads to is not
        // this tree's, and it stays.
        if (!entry.is_folder || is_link(entry.attributes)) {
            empty = false;
            continue;
        }
        bool inner_empty = false;
        {
            // A subfolder swapped for a link since the listing is refused.
            auto inner = folder.open_folder(entry.name);
            inner_empty = inner && remove_empty_contents(**inner, depth + 1);
        }
        if (!inner_empty || !folder.remove_folder(entry.name)) empty = false;
    }
    return empty;
}

}  // namespace

bool remove_empty_folder_tree(FileSystem& files, std::u16string_view folder) {
    const std::u16string_view top = path_without_trailing_separator(folder);
    auto attributes = files.attributes(top);
    if (!attributes || is_link(*attributes)) return false;
    {
        auto opened = files.open_folder(top);
        if (!opened || !remove_empty_contents(**opened, 0)) return false;
    }
    return files.remove_folder(top).has_value();
}

}  // namespace brindle
