#include "platform/folder_tree.h"

#include <string>

#include "base/path.h"
#include "platform/file_error.h"
#include "platform/win_error.h"

namespace brindle {

namespace {

// Deeper trees are refused rather than walked.
constexpr int kMaxDepth = 64;

bool is_link(const FolderEntry& entry) { return (entry.attributes & file_attr::kReparsePoint) != 0; }

// Everything in `folder`. The whole listing comes first: a name the listing
// refuses stops the removal before any of its neighbours goes.
Status remove_contents(Folder& folder, int depth) {
    if (depth > kMaxDepth) {
        return file_error("remove the folder", folder.path(), win_error::kFilenameTooLong,
                          "it lies more than " + std::to_string(kMaxDepth) + " folders deep");
    }
    BRINDLE_TRY(const auto entries, folder.list());
    for (const FolderEntry& entry : entries) {
        if (entry.is_folder && !is_link(entry)) {
            {
                BRINDLE_TRY(auto inner, folder.open_folder(entry.name));
                BRINDLE_CHECK(remove_contents(*inner, depth + 1));
            }
            BRINDLE_CHECK(folder.remove_folder(entry.name));
        } else if (entry.is_folder) {
            // A link to a folder: removing the link leaves its target alone.
            BRINDLE_CHECK(folder.remove_folder(entry.name));
        } else {
            if ((entry.attributes & file_attr::kReadOnly) != 0 && !is_link(entry))
                BRINDLE_CHECK(folder.set_attributes(entry.name, file_attr::kNormal));
            BRINDLE_CHECK(folder.remove_file(entry.name));
        }
    }
    return {};
}

}  // namespace

Status remove_folder_tree(FileSystem& fs, std::u16string_view folder) {
    const std::u16string root(path_without_trailing_separator(folder));
    const auto attributes = fs.attributes(root);
    if (!attributes) {
        const uint32_t code = attributes.error().code;
        if (code == win_error::kFileNotFound || code == win_error::kPathNotFound) return {};
        return attributes.error();
    }
    if ((*attributes & file_attr::kDirectory) == 0) return {};
    // A link in the folder's place goes by itself; its target stays.
    if ((*attributes & file_attr::kReparsePoint) != 0) return fs.remove_folder(root);
    {
        BRINDLE_TRY(auto top, fs.open_folder(root));
        BRINDLE_CHECK(remove_contents(*top, 0));
    }
    return fs.remove_folder(root);
}

std::vector<std::u16string> subfolder_names(FileSystem& fs, std::u16string_view folder) {
    std::vector<std::u16string> names;
    auto entries = fs.list_folder(folder);
    if (!entries) return names;
    for (auto& entry : *entries) {
        if (entry.is_folder) names.push_back(std::move(entry.name));
    }
    return names;
}

}  // namespace brindle
