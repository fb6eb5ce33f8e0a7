#include "actions/copy_action.h"

#include <optional>
#include <utility>

#include "actions/copy_action_phrases.h"
#include "actions/copy_undo.h"
#include "actions/staged_file.h"
#include "actions/step_error_text.h"
#include "actions/target_path.h"
#include "actions/valve_redirect.h"
#include "base/path.h"
#include "base/text.h"
#include "engine/action_manager.h"
#include "engine/manager_phrases.h"
#include "engine/package_path.h"
#include "platform/file_util.h"
#include "platform/win_error.h"

namespace brindle {

namespace {

constexpr std::u16string_view kAllSection = u"ALL";
constexpr std::u16string_view kFoldersSection = u"ENVIROMENT_FOLDERS";
constexpr std::u16string_view kGameFolderKey = u"PATH_TO_GAME";

std::u16string number_text(uint64_t value) { return utf8_to_utf16(std::to_string(value)); }

}  // namespace

namespace {

// A group ends at this many files or content bytes, whichever comes first:
// enough to pay one flush for many files, and for a large mod one wait for
// the disk instead of several (each staged file is already being written
// out while the next is copied), little enough that a failure wastes
// little staged work.
constexpr size_t kGroupFiles = 1024;
constexpr uint64_t kGroupBytes = uint64_t{1} << 30;

}  // namespace

// An entry whose target is known and whose undo is noted, waiting for its
// group to be carried out.
struct TQXCopyAction::Planned {
    TCopyData data;
    std::u16string full;
    uint64_t contentAt = 0;
    std::u16string readmeFolder;  // manual mode: the folder named for the player
};

struct TQXCopyAction::Run {
    TQXActionManager& manager;
    PackageReader& package;
    std::vector<uint8_t> buffer;
    // Folders whose new entries are made durable once the record is done.
    std::set<std::u16string> written;
    // The group being planned, and its targets without case, so that a
    // file named twice is carried out in order.
    std::vector<Planned> group;
    std::set<std::u16string> groupTargets;
    uint64_t groupBytes = 0;
    CopyUndo undo;
    bool gameFolderReady = false;
    // The EnVar whose folder is current, once one is.
    std::optional<std::u16string> currentEnVar;
    // An uninstall's first failure; it goes on with the next entry.
    Status result;
};

TQXCopyAction::TQXCopyAction(FileSystem& files) : TQXAction(files, std::u16string(kComponentId)) {
    SetLangList(copy_phrase_table());
    GetLinks();
}

void TQXCopyAction::GetLinks() { SetLinks({kRestoreLink, kDeleteLink}); }

std::u16string TQXCopyAction::GetDiscriptionAction() { return Phrase(copy_phrase::kHeading); }

// Entries are carried out in groups: each entry is planned (target
// resolved, its undo noted) as its header is read and its content passed
// over; then the group's undo is committed, every content is staged beside
// its target, and the staged files are flushed together and renamed into
// place (copy_undo.h, staged_file.h). Until the renames the game folder
// holds nothing but staged files, which a failure removes.
Status TQXCopyAction::InstallMod() {
    TQXActionManager* manager = ActionManager();
    if (manager == nullptr) return make_error("N1 is not linked to a manager", win_error::kInvalidParameter);
    PackageReader& package = manager->PackageHandle();
    RefreshBufferSize();
    Run run{*manager, package, std::vector<uint8_t>(BufferSize()), {}, {}, {}, 0, {}, false, std::nullopt, {}};

    BRINDLE_TRY(const uint32_t count, package.ReadU32("N1 entry count"));
    BRINDLE_CHECK(package.CheckCount(count, copy_entry::kHeaderSize, "N1 entries:"));
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t size = 0;
        auto header = read_copy_entry_header(package, size);
        if (package.Failed()) return std::move(header).error();
        const uint64_t contentAt = package.Position();
        Status planned;
        if (header) {
            data_ = TCopyData{header->Name.Path, header->Name.EnVar, header->DataSize};
            planned = PlanEntry(run, contentAt);
        } else {
            data_ = TCopyData{{}, {}, size};
            planned = Fail(u"", header.error(), utf8_to_utf16(header.error().message));
        }
        if (!planned) {
            // An installation stops at its first failure and is rolled back;
            // an uninstall restores what it can.
            if (manager->Installator() || package.Failed()) return planned;
            if (run.result) run.result = std::move(planned);
        }
        BRINDLE_CHECK(package.Advance(size, "N1 file content"));
        if (run.group.size() >= kGroupFiles || run.groupBytes >= kGroupBytes) BRINDLE_CHECK(CarryOutGroup(run));
    }
    BRINDLE_CHECK(CarryOutGroup(run));
    const std::vector<std::u16string> written(run.written.begin(), run.written.end());
    if (Status flushed = Files().flush_folders(written); !flushed && run.result) {
        run.result = Fail(written.empty() ? std::u16string() : written.front(), flushed.error());
    }
    return std::move(run.result);
}

Status TQXCopyAction::PlanEntry(Run& run, uint64_t contentAt) {
    TQXActionManager& manager = run.manager;
    FileSystem& files = Files();
    const bool automatic = manager.AutoInstall();

    if (Status redirected = KostylCSandcss(manager, data_.Path, Links()[1]); !redirected) {
        return Fail(data_.Path, redirected.error());
    }
    (void)SetLog(u"_______________");
    (void)SetLog(u"Data.Path = " + data_.Path);
    (void)SetLog(u"Data.DataSize = " + number_text(data_.DataSize));

    if (!run.gameFolderReady) {
        if (!folder_exists(files, manager.GamePath())) {
            if (Status made = create_folders(files, manager.GamePath()); !made)
                return Fail(manager.GamePath(), made.error());
        }
        run.gameFolderReady = true;
    }
    // Automatic mode works in the entry's folder, created when missing;
    // manual mode only names it, and extracts below the extraction folder.
    const std::u16string workIn = automatic ? data_.EnVar : std::u16string();
    if (run.currentEnVar != workIn) {
        run.currentEnVar.reset();
        if (auto current = ChDirToGame(workIn); !current) return Fail(data_.Path, current.error());
        run.currentEnVar = workIn;
    }

    // The path is confined on its own first: in manual mode it goes below a
    // folder of ours, which must not make "\x" or "..\x" acceptable.
    auto confined = confine_package_path(data_.Path);
    if (!confined) return Fail(data_.Path, confined.error(), utf8_to_utf16(confined.error().message));
    // A name that is no environment folder means the game folder, in both
    // modes.
    const TEnviromentData folder = manager.EnVarPath(data_.EnVar);
    Expected<TargetPath> target =
        automatic ? resolve_target(manager, files, data_.EnVar, *confined)
                  : resolve_target_in(
                        files, target_base(manager, u""),
                        Phrase(copy_phrase::kToCopyTo) +
                            (folder.Path.empty() ? Phrase(copy_phrase::kGameFolder) : manager.Phrase(folder.Phrase)) +
                            u"\\" + *confined);
    if (!target) return Fail(data_.Path, target.error(), utf8_to_utf16(target.error().message));
    const std::u16string& full = target->Full;
    (void)SetLog(u"FilePath = " + full);

    // A file named twice in a group: the first is carried out before the
    // second is planned, so the second sees its result.
    if (run.groupTargets.count(to_upper(full)) != 0) {
        const TCopyData entry = data_;
        BRINDLE_CHECK(CarryOutGroup(run));
        data_ = entry;
    }

    // Only "not there" means a new file: any other failure to look would
    // have the original overwritten without being saved.
    auto looked = files.attributes(full);
    if (!looked && looked.error().code != win_error::kFileNotFound && looked.error().code != win_error::kPathNotFound)
        return Fail(full, looked.error());
    const uint32_t attributes = looked.value_or(0);
    const bool exists = looked && (attributes & file_attr::kDirectory) == 0;
    if ((attributes & file_attr::kDirectory) != 0) {
        return Fail(full, make_error("\"" + utf16_to_utf8(path_for_display(full)) + "\" is a folder",
                                     win_error::kAccessDenied));
    }
    if (exists) {
        if (Status normal = files.set_attributes(full, 0); !normal) return Fail(full, normal.error());
        // The file is replaced by a rename, which some systems allow over a
        // file others are using. Asking for write access first reports a
        // file in use as locked, as overwriting it in place would, and
        // before anything is saved for a change that cannot be made.
        auto probe = files.open(full, FileAccess::Write, kShareNone, FileDisposition::OpenExisting);
        if (!probe) return Fail(full, probe.error());
    }

    if (automatic && UndoWanted()) NoteUndo(run, *target, exists);

    run.group.push_back(Planned{data_, full, contentAt, automatic ? std::u16string() : folder.Path});
    run.groupTargets.insert(to_upper(full));
    run.groupBytes += data_.DataSize;
    return {};
}

void TQXCopyAction::NoteUndo(Run& run, const TargetPath& target, bool exists) {
    const DeleteEntry name{target.Relative, data_.EnVar};
    if (run.manager.ClaimFirstTouch(target.Full)) {
        if (exists)
            run.undo.SaveOriginal(target.Full, name);
        else
            run.undo.DeleteCreated(name);
    }
    // The folders the file needs that are missing, so an uninstall removes
    // them once they are empty again. Once one level is missing, so are all
    // below it.
    bool missing = false;
    const std::u16string& relative = target.Relative;
    for (size_t at = relative.find(u'\\'); at != std::u16string::npos; at = relative.find(u'\\', at + 1)) {
        const std::u16string level = relative.substr(0, at + 1);
        if (!missing && folder_exists(Files(), path_join(target.Base, level))) continue;
        missing = true;
        run.undo.RemoveCreatedFolder(DeleteEntry{level, data_.EnVar});
    }
}

Status TQXCopyAction::CarryOutGroup(Run& run) {
    if (run.group.empty()) return {};
    TQXActionManager& manager = run.manager;
    FileSystem& files = Files();
    PackageReader& package = run.package;
    const bool automatic = manager.AutoInstall();
    const uint64_t resumeAt = package.Position();
    std::vector<Planned> group = std::move(run.group);
    run.group.clear();
    run.groupTargets.clear();
    run.groupBytes = 0;

    if (!run.undo.Empty()) {
        std::u16string failedPath;
        Status saved = run.undo.Commit(manager, files, Links()[0], Links()[1], failedPath);
        run.undo.Clear();
        if (!saved) {
            data_ = group.front().data;
            for (const Planned& entry : group) {
                if (entry.full == failedPath) data_ = entry.data;
            }
            return Fail(failedPath.empty() ? group.front().full : failedPath, saved.error());
        }
    }

    // An installation gives up the whole group at its first failure; an
    // uninstall leaves out the entry that failed.
    std::vector<std::u16string> staged;
    std::vector<const Planned*> stagedEntries;
    auto drop_staged = [&](size_t from) {
        for (size_t i = from; i < staged.size(); ++i) (void)files.remove_file(staged_name(staged[i]));
    };
    // Reports the entry; true when the group is given up, its staged files
    // from `unpublished` on removed.
    auto entry_failed = [&](const Planned& entry, const Error& cause, size_t unpublished) -> bool {
        data_ = entry.data;
        Status failed = Fail(entry.full, cause);
        if (manager.Installator() || package.Failed()) {
            drop_staged(unpublished);
            run.result = std::move(failed);
            return true;
        }
        if (run.result) run.result = std::move(failed);
        return false;
    };

    for (const Planned& entry : group) {
        data_ = entry.data;
        manager.DoAction(std::u16string(path_file_name(data_.Path)),
                         automatic ? Phrase(copy_phrase::kCopyingFile) : manager.Phrase(manager_phrase::kExtracting),
                         data_.Path);
        // An uninstall or a rollback that finds the saved bytes in place
        // (the step it undoes never got to change the file) writes
        // nothing: a file it could not write again is no failure then.
        if (automatic && !manager.Installator() && package.Seek(entry.contentAt) &&
            holds_package_bytes(files, package, entry.full, data_.DataSize)) {
            // A staged file that an interrupted write left beside it goes,
            // as a restore that stages to its name would take it away.
            if (file_exists(files, staged_name(entry.full))) (void)files.remove_file(staged_name(entry.full));
            continue;
        }
        const std::u16string parent(path_parent(entry.full));
        Status done = create_folders(files, parent);
        if (done) done = package.Seek(entry.contentAt);
        uint64_t left = 0;
        if (done) done = stage_from_package(files, package, entry.full, data_.DataSize, run.buffer, left);
        if (!done) {
            if (entry_failed(entry, done.error(), 0)) return std::move(run.result);
            continue;
        }
        staged.push_back(entry.full);
        stagedEntries.push_back(&entry);
        run.written.insert(parent);
    }

    // Waiting for the disk can take seconds for a large group: the
    // window hears from the run in between.
    const BetweenSteps keepAlive = [&manager] { manager.wProgress(0); };
    size_t published = 0;
    while (published < staged.size()) {
        size_t done = 0;
        const Status renamed = publish_staged(files, std::span(staged).subspan(published), done, keepAlive);
        for (size_t i = published; i < published + done; ++i) {
            if (!automatic) NoteForReadme(stagedEntries[i]->readmeFolder, stagedEntries[i]->data.EnVar);
        }
        published += done;
        if (renamed) break;
        const Planned& entry = *stagedEntries[published];
        if (entry_failed(entry, renamed.error(), published)) return std::move(run.result);
        (void)files.remove_file(staged_name(staged[published]));
        ++published;
    }
    return package.Seek(resumeAt);
}

std::u16string TQXCopyAction::ShowErrorMessageInstall(const Error& cause) const {
    return step_error_text(cause, {Phrase(copy_phrase::kCannotComplete), Phrase(copy_phrase::kLocked),
                                   Phrase(copy_phrase::kOutOfDiskSpace), Phrase(copy_phrase::kErrorCode),
                                   Phrase(copy_phrase::kRolledBack)});
}

Error TQXCopyAction::Fail(std::u16string_view target, const Error& cause, std::u16string_view refusal) {
    TQXActionManager& manager = *ActionManager();
    manager.DoAction(std::u16string(path_file_name(data_.Path)), Phrase(copy_phrase::kErrorCopyingFile));
    std::u16string text;
    if (manager.Installator()) {
        text = refusal.empty() ? ShowErrorMessageInstall(cause)
                               : Phrase(copy_phrase::kCannotComplete) + u" " + std::u16string(refusal) + u" " +
                                     Phrase(copy_phrase::kRolledBack);
    } else {
        // Nothing is rolled back here: the player learns which file stays
        // as the mod left it.
        text = Phrase(copy_phrase::kErrorCopyingFile) + std::u16string(target) + u" ";
        text += !refusal.empty()  ? std::u16string(refusal)
                : cause.code == 0 ? utf8_to_utf16(cause.message)
                                  : Phrase(copy_phrase::kErrorCode) + u" " + number_text(cause.code);
    }
    return FailStep(text, Phrase(copy_phrase::kErrorCaption), cause);
}

void TQXCopyAction::NoteForReadme(const std::u16string& folderText, const std::u16string& envVar) {
    TRVMemIniFile& journal = ActionManager()->JournalIni();
    if (!journal.ValueExists(kAllSection, ComponentID()))
        (void)journal.WriteString(kAllSection, ComponentID(), ComponentID());
    const bool gameFolder = ActionManager()->EnVarPath(envVar).Path.empty();
    (void)journal.WriteString(kFoldersSection, gameFolder ? kGameFolderKey : std::u16string_view(envVar),
                              gameFolder ? std::u16string() : folderText);
}

bool TQXCopyAction::WriteToReadme() {
    TQXActionManager* manager = ActionManager();
    if (manager == nullptr) return false;
    TRVMemIniFile& journal = manager->JournalIni();
    std::vector<std::u16string>& lines = manager->ReadmeLines();
    const std::u16string toCopyTo = u"\"" + Phrase(copy_phrase::kToCopyTo);
    for (const std::u16string& key : journal.ReadSection(kFoldersSection)) {
        if (equals_ignore_case(key, kGameFolderKey)) {
            lines.push_back(SetStringTemplate(Phrase(copy_phrase::kCopyIntoGameFolder), u"%14%",
                                              toCopyTo + Phrase(copy_phrase::kGameFolder) + u"\""));
            continue;
        }
        const std::u16string name = manager->Phrase(manager->EnVarPath(key).Phrase);
        std::u16string line = SetStringTemplate(Phrase(copy_phrase::kCopyIntoFolder), u"%14%", toCopyTo + name + u"\"");
        lines.push_back(SetStringTemplate(line, u"%15%", journal.ReadString(kFoldersSection, key, u"")));
    }
    lines.emplace_back();
    lines.push_back(Phrase(copy_phrase::kKeepOriginals));
    return true;
}

}  // namespace brindle
