#include "actions/settings_file_edit.h"

#include "actions/saved_original.h"
#include "base/text.h"
#include "platform/file_util.h"

namespace brindle {

Status save_edited_file(TQXActionManager& manager, FileSystem& files, uint32_t restoreNumber, const TargetPath& target,
                        std::u16string_view envVar, const EditedTextFile& edited) {
    if (manager.UndoRecordsWanted() && manager.ClaimFirstTouch(target.Full)) {
        BRINDLE_CHECK(save_original(manager, files, restoreNumber, target.Full,
                                    DeleteEntry{target.Relative, std::u16string(envVar)}, kShareRead));
    }
    // A read-only file cannot be replaced.
    BRINDLE_TRY(const uint32_t attributes, files.attributes(target.Full));
    if (attributes & file_attr::kReadOnly) {
        BRINDLE_CHECK(files.set_attributes(target.Full, attributes & ~file_attr::kReadOnly));
    }
    return edited.Save(files, target.Full);
}

bool announce_file(TQXActionManager& manager, std::u16string_view full) {
    if (!manager.FirstAnnouncement(full)) return false;
    for (const std::u16string& done : manager.BackedUpFiles()) {
        if (equals_ignore_case(done, full)) return false;
    }
    return true;
}

}  // namespace brindle
