/*
 * Keeps the folders recorded during a run, in order, and removes them at the run's end. Each
 * folder is first checked again for links and skipped if it is gone or no longer a folder. It is
 * then either removed only when empty or removed with its whole tree.
 */
#include "actions/folder_removal.h"

#include <utility>

#include "base/path.h"
#include "engine/package_path.h"
#include "platform/folder_tree.h"
#include "platform/win_error.h"

namespace brindle {

void FolderRemovals::Add(std::u16string base, std::u16string relative, Kind kind, bool installing) {
    folders_.push_back(Recorded{std::move(base), std::move(relative), kind, installing});
}

Status FolderRemovals::RemoveAll(FileSystem& files, bool installing) {
    // Taking the list empties it first. Folders of the other pass and folders whose removal failed
    // are forgotten too, and a second call removes nothing.
    std::vector<Recorded> folders = std::exchange(folders_, {});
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
        note(remove_folder_tree(files, folder));
    }
    return first;
}

}  // namespace brindle
