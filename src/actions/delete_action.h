#pragma once
// TQXActionDelete ("N2"): deletes files.
//
// As an install step it removes the files a mod wants gone, first saving
// each into the uninstaller as a copy record ("N1") at its first touch in
// the run. In an uninstaller it carries out the delete records the copy
// action wrote for files it created. Folders are not deleted entry by
// entry but noted and removed after the run's last record (BeforeInstall):
//  - a path ending in '\' names a folder an installation created; an
//    uninstall (or rollback) removes it when it is empty by then;
//  - an existing folder named without it, for the Valve games (IdGame 4
//    and 9), is removed with its content: the mod folder of their
//    redirection.
// Only folders this run noted are removed, each strictly inside its target
// folder (folder_removal.h). Manual mode deletes nothing.
//
// A file that cannot be saved or deleted fails the step: an installation
// stops there with the action's error box and is rolled back; an uninstall
// or rollback reports the file and goes on with the next entry.

#include <cstdint>
#include <set>
#include <string>

#include "actions/delete_record.h"
#include "actions/folder_removal.h"
#include "engine/action.h"

namespace brindle {

class TQXActionDelete final : public TQXAction {
public:
    static constexpr std::u16string_view kComponentId = u"N2";
    // Links: the record that puts a saved file back (the copy action), and
    // this action.
    static constexpr uint32_t kRestoreLink = 1;
    static constexpr uint32_t kDeleteLink = 2;

    explicit TQXActionDelete(FileSystem& files);

    Status InstallMod() override;
    void GetLinks() override;
    // Removes the folders noted by this pass of the run.
    Status BeforeInstall() override;

    // The entry being carried out.
    const DeleteEntry& Data() const { return data_; }

    // The text of the error box for a failed installation step: the
    // locked-file phrase for 32 and 33, else "Error code -" and the code.
    std::u16string ShowMessageErrorDelete(const Error& cause) const;

private:
    // Carries out the entry in `data_`; `changed` collects the folders whose
    // entries must be made durable at the record's end.
    Status DeleteEntryNow(std::set<std::u16string>& changed);
    // Reports a failed entry: with the action's error box during an
    // installation, naming the file during an uninstall or rollback. A
    // `refusal` (a path the package may not use) is told in place of the
    // error code.
    Error Fail(std::u16string_view target, const Error& cause, std::u16string_view refusal = {});

    DeleteEntry data_;
    FolderRemovals removals_;
};

}  // namespace brindle
