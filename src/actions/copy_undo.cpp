/*
 * Gathers the undo steps for a group of copy entries and writes them into the uninstaller when
 * Commit is called. Clear resets it for the next group.
 */
#include "actions/copy_undo.h"

#include "actions/saved_original.h"
#include "base/text.h"

namespace brindle {

void CopyUndo::SaveOriginal(std::u16string full, DeleteEntry name) {
    originals_.push_back({std::move(full), std::move(name)});
}

void CopyUndo::DeleteCreated(DeleteEntry name) { created_.push_back(std::move(name)); }

void CopyUndo::RemoveCreatedFolder(DeleteEntry name) {
    // Folders are compared without regard to case, since the key is the upper-cased path and
    // EnVar. So "a\" and "A\" are noted only once.
    if (folderKeys_.insert({to_upper(name.Path), to_upper(name.EnVar)}).second) folders_.push_back(std::move(name));
}

void CopyUndo::Clear() {
    originals_.clear();
    created_.clear();
    folders_.clear();
    folderKeys_.clear();
}

Status CopyUndo::Commit(TQXActionManager& manager, FileSystem& files, uint32_t restoreNumber, uint32_t deleteNumber,
                        std::u16string& failedPath) const {
    if (Empty() || !manager.UndoRecordsWanted()) return {};
    const bool restores = !originals_.empty();
    // The first record is the restore record when any original is to be saved, and the delete
    // record otherwise.
    BRINDLE_TRY(UndoRecord record, manager.BeginUndoRecord('N', restores ? restoreNumber : deleteNumber));
    if (restores) {
        BRINDLE_CHECK(record.WriteU32(static_cast<uint32_t>(originals_.size())));
        for (const Original& original : originals_) {
            // Others may read the file while it is saved, not change it.
            if (Status saved = write_original_entry(record, files, original.full, original.name, kShareRead,
                                                    [&manager] { manager.wProgress(0); });
                !saved) {
                failedPath = original.full;
                return saved;
            }
        }
        if (created_.empty() && folders_.empty()) return record.Commit();
        // Next starts the delete record behind the restore record, and both are committed
        // together.
        BRINDLE_CHECK(record.Next('N', deleteNumber));
    }
    // This is a copy because Commit is const: created files come first, then folders.
    std::vector<DeleteEntry> entries = created_;
    entries.insert(entries.end(), folders_.begin(), folders_.end());
    BRINDLE_TRY(const auto body, encode_delete_record(entries));
    BRINDLE_CHECK(record.Write(body));
    return record.Commit();
}

}  // namespace brindle
