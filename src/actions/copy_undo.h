#pragma once
// What undoes a group of copy entries, gathered before any of them is
// carried out and committed to the uninstaller as at most two records: the
// originals of the files the group replaces as one restore record ("N1"),
// then the files and folders it creates as one delete record ("N2"), both
// in one commit. One commit per group instead of two per file keeps many
// small files cheap.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "actions/delete_record.h"
#include "base/expected.h"
#include "engine/action_manager.h"
#include "platform/file_system.h"

namespace brindle {

class CopyUndo {
public:
    // The file at `full` exists and is to be saved under `name`.
    void SaveOriginal(std::u16string full, DeleteEntry name);
    // A file the group creates.
    void DeleteCreated(DeleteEntry name);
    // A folder the group creates (path ending in '\'); each is noted once.
    void RemoveCreatedFolder(DeleteEntry name);

    bool Empty() const { return originals_.empty() && created_.empty() && folders_.empty(); }
    void Clear();

    // Commits the records. When an original cannot be saved, `failedPath`
    // gets its file and nothing of the group is committed. The manager's
    // progress event is raised while large originals are saved.
    Status Commit(TQXActionManager& manager, FileSystem& files, uint32_t restoreNumber, uint32_t deleteNumber,
                  std::u16string& failedPath) const;

private:
    struct Original {
        std::u16string full;
        DeleteEntry name;
    };
    std::vector<Original> originals_;
    // Files first, then folders, so an uninstall empties a folder before
    // it comes to the folder.
    std::vector<DeleteEntry> created_;
    std::vector<DeleteEntry> folders_;
    std::set<std::pair<std::u16string, std::u16string>> folderKeys_;
};

}  // namespace brindle
