#include "actions/delete_action.h"

#include <utility>

#include "actions/delete_action_phrases.h"
#include "actions/step_error_text.h"
#include "actions/saved_original.h"
#include "actions/staged_file.h"
#include "actions/target_path.h"
#include "actions/valve_redirect.h"
#include "base/path.h"
#include "base/text.h"
#include "engine/action_manager.h"
#include "platform/file_util.h"
#include "platform/win_error.h"

namespace brindle {

namespace {

constexpr std::u16string_view kJournalSection = u"DELETE_BEFORE_INSTALL";
constexpr std::u16string_view kJournalKey = u"PATH";

std::u16string number_text(uint64_t value) { return utf8_to_utf16(std::to_string(value)); }

bool removes_folders_with_content(uint32_t game) {
    return game == valve_game::kCounterStrike || game == valve_game::kCounterStrikeSource;
}

}  // namespace

TQXActionDelete::TQXActionDelete(FileSystem& files) : TQXAction(files, std::u16string(kComponentId)) {
    SetLangList(delete_phrase_table());
    GetLinks();
}

void TQXActionDelete::GetLinks() { SetLinks({kRestoreLink, kDeleteLink}); }

Status TQXActionDelete::InstallMod() {
    TQXActionManager* manager = ActionManager();
    if (manager == nullptr) return make_error("N2 is not linked to a manager", win_error::kInvalidParameter);
    PackageReader& package = manager->PackageHandle();
    RefreshBufferSize();

    BRINDLE_TRY(const uint32_t count, package.ReadU32("N2 entry count"));
    BRINDLE_CHECK(package.CheckCount(count, file_entry::kNameSize, "N2 entries:"));
    std::set<std::u16string> changed;
    Status result;
    for (uint32_t i = 0; i < count; ++i) {
        auto entry = read_delete_entry(package);
        if (package.Failed()) return std::move(entry).error();
        Status done;
        if (entry) {
            data_ = std::move(*entry);
            done = DeleteEntryNow(changed);
        } else {
            data_ = {};
            done = Fail(u"", entry.error(), utf8_to_utf16(entry.error().message));
        }
        if (done) continue;
        // An installation stops at its first failure and is rolled back; an
        // uninstall goes on with the next file.
        if (manager->Installator()) return done;
        if (result) result = std::move(done);
    }
    for (const std::u16string& folder : changed) {
        if (Status flushed = Files().flush_folder(folder); !flushed && result) result = Fail(folder, flushed.error());
    }
    return result;
}

Status TQXActionDelete::DeleteEntryNow(std::set<std::u16string>& changed) {
    TQXActionManager& manager = *ActionManager();
    FileSystem& files = Files();
    if (!manager.Reversing()) {
        // A folder entry ends with a separator: name the folder, not the empty rest.
        manager.DoAction(std::u16string(path_file_name(path_without_trailing_separator(data_.Path))),
                         Phrase(delete_phrase::kDeletingFile), path_without_trailing_separator(data_.Path));
    }
    // A manual run deletes nothing, and writes no instructions for it.
    if (!manager.AutoInstall()) return {};
    auto target = resolve_target(manager, files, data_.EnVar, data_.Path);
    if (!target) return Fail(data_.Path, target.error(), utf8_to_utf16(target.error().message));
    const std::u16string& full = target->Full;

    if (!data_.Path.empty() && is_path_separator(data_.Path.back())) {
        // A folder an installation created: an uninstall takes it away
        // again once the files in it are gone.
        if (!manager.Installator()) {
            removals_.Add(target->Base, target->Relative, FolderRemovals::Kind::IfEmpty, false);
        }
        return {};
    }

    if (!manager.Installator()) {
        // An installation cut off between staging a new file and renaming
        // it into place left the staged file beside the target; it is ours.
        const std::u16string staged = staged_name(full);
        if (file_exists(files, staged)) {
            (void)files.set_attributes(staged, 0);
            if (Status removed = files.remove_file(staged); !removed) return Fail(staged, removed.error());
            changed.insert(std::u16string(path_parent(full)));
        }
    }

    const auto attributes = files.attributes(full);
    if (!attributes) {
        const uint32_t code = attributes.error().code;
        // Nothing there: nothing to save or delete.
        if (code == win_error::kFileNotFound || code == win_error::kPathNotFound) return {};
        return Fail(full, attributes.error());
    }
    if ((*attributes & file_attr::kDirectory) != 0) {
        if (removes_folders_with_content(manager.IdGame())) {
            removals_.Add(target->Base, target->Relative, FolderRemovals::Kind::WithContent, manager.Installator());
            (void)manager.JournalIni().WriteString(kJournalSection, kJournalKey, full);
        }
        return {};
    }

    if (UndoWanted() && manager.ClaimFirstTouch(full)) {
        Status saved =
            save_original(manager, files, Links()[0], full, {target->Relative, data_.EnVar}, kShareRead | kShareWrite);
        if (!saved) return Fail(full, saved.error());
    }
    if (Status normal = files.set_attributes(full, 0); !normal) return Fail(full, normal.error());
    if (Status removed = files.remove_file(full); !removed) return Fail(full, removed.error());
    changed.insert(std::u16string(path_parent(full)));
    return {};
}

Status TQXActionDelete::BeforeInstall() {
    TQXActionManager* manager = ActionManager();
    if (manager == nullptr) return {};
    // Leftover folders are no failure of the run: every file in them has
    // been dealt with. They are told in the status lines.
    if (Status removed = removals_.RemoveAll(Files(), manager->Installator()); !removed) {
        manager->DoAction(utf8_to_utf16(removed.error().message), std::u16string());
        (void)SetLog(utf8_to_utf16(removed.error().message));
    }
    return {};
}

std::u16string TQXActionDelete::ShowMessageErrorDelete(const Error& cause) const {
    // Deleting frees space: the delete phrases have no disk-full reason.
    return step_error_text(cause, {Phrase(delete_phrase::kCannotComplete), Phrase(delete_phrase::kLocked), {},
                                   Phrase(delete_phrase::kErrorCode), Phrase(delete_phrase::kRolledBack)});
}

Error TQXActionDelete::Fail(std::u16string_view target, const Error& cause, std::u16string_view refusal) {
    TQXActionManager& manager = *ActionManager();
    std::u16string text;
    if (manager.Installator()) {
        text = refusal.empty() ? ShowMessageErrorDelete(cause)
                               : Phrase(delete_phrase::kCannotComplete) + u" " + std::u16string(refusal) + u" " +
                                     Phrase(delete_phrase::kRolledBack);
    } else {
        // Nothing is rolled back here: the player learns which file stays.
        text = Phrase(delete_phrase::kCannotComplete) + u" " + std::u16string(target) + u" ";
        text += !refusal.empty()  ? std::u16string(refusal)
                : cause.code == 0 ? utf8_to_utf16(cause.message)
                                  : Phrase(delete_phrase::kErrorCode) + u" " + number_text(cause.code);
    }
    return FailStep(text, Phrase(delete_phrase::kErrorCaption), cause);
}

}  // namespace brindle
