#include "actions/archive_delete_action.h"

#include <utility>

#include "actions/archive_action_phrases.h"
#include "actions/step_error_text.h"
#include "actions/archive_undo.h"
#include "actions/target_path.h"
#include "base/path.h"
#include "base/text.h"
#include "engine/action_manager.h"
#include "platform/file_util.h"
#include "platform/win_error.h"

namespace brindle {

TQXActionGTADeleteSA::TQXActionGTADeleteSA(FileSystem& files) : TQXAction(files, std::u16string(kComponentId)) {
    SetLangList(archive_delete_phrase_table());
    GetLinks();
}

void TQXActionGTADeleteSA::GetLinks() { SetLinks({kRestoreLink, kDeleteLink}); }

std::u16string TQXActionGTADeleteSA::GetDiscriptionAction() { return Phrase(archive_delete_phrase::kDeletingFile); }

Status TQXActionGTADeleteSA::InstallMod() {
    TQXActionManager* manager = ActionManager();
    if (manager == nullptr) return make_error("N4 is not linked to a manager", win_error::kInvalidParameter);
    PackageReader& package = manager->PackageHandle();
    RefreshBufferSize();

    BRINDLE_TRY(const uint32_t count, package.ReadU32("N4 entry count"));
    BRINDLE_CHECK(package.CheckCount(count, archive_entry::kHeaderSize, "N4 entries:"));
    std::unique_ptr<ImgArchive> archive;
    Status result;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t size = 0;
        auto header = read_archive_entry_header(package, size);
        if (package.Failed()) return std::move(header).error();
        // No content follows an entry, whatever its DataSize says.
        Status done;
        if (header) {
            data_ = std::move(*header);
            done = DeleteEntryNow(archive);
        } else {
            data_ = {};
            done = Fail(header.error());
        }
        if (done) continue;
        if (manager->Installator()) return done;
        if (result) result = std::move(done);
    }
    return result;
}

Status TQXActionGTADeleteSA::DeleteEntryNow(std::unique_ptr<ImgArchive>& archive) {
    TQXActionManager& manager = *ActionManager();
    FileSystem& files = Files();
    manager.DoAction(data_.Name, Phrase(archive_delete_phrase::kDeletingFile), path_join(data_.ArchivePath, data_.Name));
    if (!manager.AutoInstall()) return {};

    // Names are looked up as they are; one that no archive can hold is in
    // none.
    auto name = img_name_bytes(data_.Name);
    auto target = resolve_target(manager, files, u"", data_.ArchivePath);
    if (!target) return Fail(target.error());
    const std::u16string& full = target->Full;
    if (archive && !equals_ignore_case(archive->Path(), full)) archive.reset();
    if (!archive) {
        // Only "not there" means no archive: any other failure to look
        // would have the entry silently stay.
        auto looked = files.attributes(full);
        if (!looked && looked.error().code != win_error::kFileNotFound &&
            looked.error().code != win_error::kPathNotFound) {
            return Fail(looked.error());
        }
        const bool exists = looked && (*looked & file_attr::kDirectory) == 0;
        if (!exists && manager.Installator()) return {};
        if (exists) {
            if (Status normal = files.set_attributes(full, 0); !normal) return Fail(normal.error());
        }
        auto opened = ImgArchive::OpenForEditing(files, full);
        if (!opened) return Fail(opened.error());
        archive = std::move(*opened);
    }
    const std::optional<size_t> found = name ? archive->FindLastExact(*name) : std::nullopt;
    if (!found) return {};
    if (UndoWanted() && manager.ClaimFirstTouch(full, data_.Name)) {
        // The uninstaller's record lands on the first entry of that name
        // (compared without case) once this one is gone. When another one
        // stays, it is that one's data that goes back, so that what the game
        // reads (the first of them) is the same before and after; otherwise
        // the removed entry comes back.
        size_t saved_index = *found;
        const auto& entries = archive->Entries();
        for (size_t i = 0; i < entries.size(); ++i) {
            if (i != *found && img_names_equal_ignore_case(entries[i].Name, *name)) {
                saved_index = i;
                break;
            }
        }
        const SavedArchiveEntry saved[] = {
            {ArchiveEntryHeader{target->Relative, data_.Name, data_.EnVar, 0}, entries[saved_index]}};
        Status done = save_archive_entries(manager, Links()[0], *archive, saved);
        if (!done) return Fail(done.error());
    }
    if (Status removed = archive->Remove(*found); !removed) return Fail(removed.error());
    return {};
}

Error TQXActionGTADeleteSA::Fail(const Error& cause) {
    const std::u16string text = Phrase(archive_delete_phrase::kDeletingFile) + data_.Name + u" (" +
                                data_.ArchivePath + u")\n" +
                                step_error_reason(cause, Phrase(archive_delete_phrase::kErrorCode));
    return FailStep(text, Phrase(archive_delete_phrase::kErrorCaption), cause);
}

}  // namespace brindle
