#pragma once
// TQXCopyAction ("N1"): places the mod's loose files.
//
// Automatic mode writes each entry's file below the game folder, or below
// the environment folder the entry names ("DOCUMENTS"). When an uninstaller
// is being written it first saves there what undoes the write, at the first
// touch of each file in the run: the original bytes of a file it replaces
// (an "N1" record), or an "N2" record deleting a file it creates, and one
// more "N2" record naming the folders it creates, which an uninstall removes
// when they are empty again. Manual mode extracts the files instead into a
// folder named for where the player must copy them, and notes the folders
// for the readme. In an uninstaller the "N1" undo records come back to this
// action and put the originals back.
//
// A file is never written in place: its content is streamed from the
// package into a file beside it, flushed, and renamed over it
// (staged_file.h), so a failing write or a crash never leaves a truncated
// file behind. Entries are carried out in groups so that flushing and the
// undo records cost once per group, not once per file. An installation stops at its first failing entry and
// reports it with the action's error box (a locked file, a full disk, or
// the system's code); an uninstall or a rollback reports which file it
// could not restore, passes over its content and goes on with the next.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "actions/copy_record.h"
#include "actions/target_path.h"
#include "engine/action.h"

namespace brindle {

class TQXCopyAction final : public TQXAction {
public:
    static constexpr std::u16string_view kComponentId = u"N1";
    // Links: the record that puts an original back (this action), and the
    // one that deletes a created file (the delete action).
    static constexpr uint32_t kRestoreLink = 1;
    static constexpr uint32_t kDeleteLink = 2;

    explicit TQXCopyAction(FileSystem& files);

    Status InstallMod() override;
    void GetLinks() override;
    // Manual mode: one instruction line per folder files were extracted
    // for, then the advice to keep the originals.
    bool WriteToReadme() override;
    std::u16string GetDiscriptionAction() override;

    // The entry being carried out. The Valve-game redirection rewrites its
    // path before anything else uses it.
    struct TCopyData {
        std::u16string Path;
        std::u16string EnVar;
        uint32_t DataSize = 0;
    };
    const TCopyData& Data() const { return data_; }

    // The text of the error box for a failed installation step, by the
    // system's error code: the locked-file phrase for 32 and 33, "Out of
    // disk space!" for 112, else "Error code -" and the code.
    std::u16string ShowErrorMessageInstall(const Error& cause) const;

private:
    struct Planned;
    struct Run;

    // Plans the entry in `data_`, whose content starts at `contentAt`: its
    // target is resolved and checked and what undoes it is noted; the
    // group is carried out first when it already writes the same file.
    Status PlanEntry(Run& run, uint64_t contentAt);
    // Notes the undo of a write to `target`: at the file's first touch in
    // the run its original, or its deletion when it is new; and the
    // folders it needs that are missing.
    void NoteUndo(Run& run, const TargetPath& target, bool exists);
    // Commits the group's undo, stages every content and publishes the
    // staged files; the package is left where it was.
    Status CarryOutGroup(Run& run);
    // Reports a failed entry: with the action's error box during an
    // installation, naming the file it could not restore during an
    // uninstall or rollback. A `refusal` (a path the package may not use)
    // is told in place of the error code.
    Error Fail(std::u16string_view target, const Error& cause, std::u16string_view refusal = {});
    void NoteForReadme(const std::u16string& folderText, const std::u16string& envVar);

    TCopyData data_;
};

}  // namespace brindle
