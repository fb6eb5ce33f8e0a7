#include "platform/folder_tree.h"

#include <string>

#include "base/path.h"
#include "platform/file_util.h"
#include "platform/win_error.h"

namespace brindle {

namespace {

Status remove_contents(FileSystem& fs, const std::u16string& folder) {
    BRINDLE_TRY(auto entries, fs.list_folder(folder));
    for (const auto& entry : entries) {
        const std::u16string child = path_join(folder, entry.name);
        if (entry.is_folder && (entry.attributes & file_attr::kReparsePoint) == 0) {
            BRINDLE_CHECK(remove_contents(fs, child));
            BRINDLE_CHECK(fs.remove_folder(child));
        } else if (entry.is_folder) {
            BRINDLE_CHECK(fs.remove_folder(child));
        } else {
            if ((entry.attributes & file_attr::kReadOnly) != 0) (void)fs.set_attributes(child, file_attr::kNormal);
            BRINDLE_CHECK(fs.remove_file(child));
        }
    }
    return {};
}

}  // namespace

Status remove_folder_tree(FileSystem& fs, std::u16string_view folder) {
    if (!folder_exists(fs, folder)) return {};
    const std::u16string root(path_without_trailing_separator(folder));
    BRINDLE_CHECK(remove_contents(fs, root));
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
