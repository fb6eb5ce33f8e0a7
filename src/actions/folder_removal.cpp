#include "actions/folder_removal.h"

#include <utility>

#include "base/path.h"
#include "engine/package_path.h"
#include "platform/win_error.h"

namespace brindle {

namespace {

// Deeper trees are refused rather than walked.
constexpr int kMaxDepth = 64;

bool is_link(uint32_t attributes) { return (attributes & kReparsePointAttribute) != 0; }

Status remove_tree(FileSystem& files, const std::u16string& folder, int depth) {
    if (depth > kMaxDepth) return make_error("folder tree too deep to remove", win_error::kFilenameTooLong);
    BRINDLE_TRY(const auto entries, files.list_folder(folder));
    for (const FolderEntry& entry : entries) {
        const std::u16string path = path_join(folder, entry.name);
        if (entry.is_folder && !is_link(entry.attributes)) {
            BRINDLE_CHECK(remove_tree(files, path, depth + 1));
            continue;
        }
        if (entry.is_folder) {
            // A link to a folder: removing the link leaves its target alone.
            BRINDLE_CHECK(files.remove_folder(path));
            continue;
        }
        if ((entry.attributes & file_attr::kReadOnly) != 0) BRINDLE_CHECK(files.set_attributes(path, 0));
        BRINDLE_CHECK(files.remove_file(path));
    }
    return files.remove_folder(folder);
}

}  // namespace

void FolderRemovals::Add(std::u16string base, std::u16string relative, Kind kind, bool installing) {
    folders_.push_back(Folder{std::move(base), std::move(relative), kind, installing});
}

Status FolderRemovals::RemoveAll(FileSystem& files, bool installing) {
    std::vector<Folder> folders = std::exchange(folders_, {});
    Status first;
    auto note = [&](Status status) {
        if (!status && first) first = std::move(status);
    };
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
        if (it->installing != installing || it->base.empty() || it->relative.empty()) continue;
        // The folder may have turned into a link since it was recorded.
        if (Status checked = check_no_links_below(files, it->base, it->relative); !checked) {
            note(std::move(checked));
            continue;
        }
        const std::u16string folder = path_join(it->base, it->relative);
        const auto attributes = files.attributes(folder);
        if (!attributes || (*attributes & file_attr::kDirectory) == 0) continue;
        if (it->kind == Kind::IfEmpty) {
            // A folder that holds anything by now is kept.
            (void)files.remove_folder(folder);
            continue;
        }
        note(remove_folder_with_content(files, folder));
    }
    return first;
}

Status remove_folder_with_content(FileSystem& files, std::u16string_view folder) {
    return remove_tree(files, std::u16string(path_without_trailing_separator(folder)), 0);
}

}  // namespace brindle
