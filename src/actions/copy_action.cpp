#include "actions/copy_action.h"

#include <array>
#include <utility>

#include "actions/copy_action_phrases.h"
#include "actions/saved_original.h"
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

struct TQXCopyAction::Run {
    TQXActionManager& manager;
    PackageReader& package;
    std::vector<uint8_t> buffer;
    // Folders whose new entries are made durable once the record is done.
    std::set<std::u16string> written;
};

TQXCopyAction::TQXCopyAction(FileSystem& files) : TQXAction(files, std::u16string(kComponentId)) {
    SetLangList(copy_phrase_table());
    GetLinks();
}

void TQXCopyAction::GetLinks() { SetLinks({kRestoreLink, kDeleteLink}); }

std::u16string TQXCopyAction::GetDiscriptionAction() { return Phrase(copy_phrase::kHeading); }

Status TQXCopyAction::InstallMod() {
    TQXActionManager* manager = ActionManager();
    if (manager == nullptr) return make_error("N1 is not linked to a manager", win_error::kInvalidParameter);
    PackageReader& package = manager->PackageHandle();
    RefreshBufferSize();
    Run run{*manager, package, std::vector<uint8_t>(BufferSize()), {}};

    BRINDLE_TRY(const uint32_t count, package.ReadU32("N1 entry count"));
    BRINDLE_CHECK(package.CheckCount(count, copy_entry::kHeaderSize, "N1 entries:"));
    Status result;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t size = 0;
        auto header = read_copy_entry_header(package, size);
        if (package.Failed()) return std::move(header).error();
        uint64_t left = size;
        Status done;
        if (header) {
            data_ = TCopyData{header->Name.Path, header->Name.EnVar, header->DataSize};
            done = CopyEntry(run, left);
        } else {
            data_ = TCopyData{{}, {}, size};
            done = Fail(u"", header.error(), utf8_to_utf16(header.error().message));
        }
        if (done) continue;
        // An installation stops at its first failure and is rolled back; an
        // uninstall restores what it can.
        if (manager->Installator() || package.Failed()) return done;
        BRINDLE_CHECK(package.Skip(left, "N1 file content"));
        if (result) result = std::move(done);
    }
    for (const std::u16string& folder : run.written) {
        if (Status flushed = Files().flush_folder(folder); !flushed && result) result = Fail(folder, flushed.error());
    }
    return result;
}

Status TQXCopyAction::CopyEntry(Run& run, uint64_t& left) {
    TQXActionManager& manager = run.manager;
    FileSystem& files = Files();
    const bool automatic = manager.AutoInstall();
    manager.DoAction(std::u16string(path_file_name(data_.Path)),
                     automatic ? Phrase(copy_phrase::kCopyingFile) : manager.Phrase(manager_phrase::kExtracting));

    if (Status redirected = KostylCSandcss(manager, data_.Path, Links()[1]); !redirected) {
        return Fail(data_.Path, redirected.error());
    }
    (void)SetLog(u"_______________");
    (void)SetLog(u"Data.Path = " + data_.Path);
    (void)SetLog(u"Data.DataSize = " + number_text(data_.DataSize));

    if (!folder_exists(files, manager.GamePath())) {
        if (Status made = create_folders(files, manager.GamePath()); !made)
            return Fail(manager.GamePath(), made.error());
    }
    // Automatic mode works in the entry's folder, created when missing;
    // manual mode only names it, and extracts below the extraction folder.
    if (auto current = automatic ? ChDirToGame(data_.EnVar) : ChDirToGame(u""); !current) {
        return Fail(data_.Path, current.error());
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
    if (folder_exists(files, full)) {
        return Fail(full, make_error("\"" + utf16_to_utf8(full) + "\" is a folder", win_error::kAccessDenied));
    }

    if (file_exists(files, full)) {
        if (Status normal = files.set_attributes(full, 0); !normal) return Fail(full, normal.error());
        // The file is replaced by a rename, which some systems allow over a
        // file others are using. Asking for write access first reports a
        // file in use as locked, as overwriting it in place would, and
        // before anything is saved for a change that cannot be made.
        auto probe = files.open(full, FileAccess::Write, kShareNone, FileDisposition::OpenExisting);
        if (!probe) return Fail(full, probe.error());
    }

    if (automatic && UndoWanted()) {
        if (Status saved = SaveUndo(*target); !saved) return Fail(full, saved.error());
    }

    const std::u16string parent(path_parent(full));
    if (Status made = create_folders(files, parent); !made) return Fail(full, made.error());
    if (Status written = write_from_package(files, run.package, full, data_.DataSize, run.buffer, left); !written) {
        return Fail(full, written.error());
    }
    run.written.insert(parent);
    if (!automatic) NoteForReadme(folder.Path);
    return {};
}

Status TQXCopyAction::SaveUndo(const TargetPath& target) {
    TQXActionManager& manager = *ActionManager();
    if (manager.ClaimFirstTouch(target.Full)) {
        const DeleteEntry name{target.Relative, data_.EnVar};
        if (file_exists(Files(), target.Full)) {
            BRINDLE_CHECK(save_original(manager, Files(), Links()[0], target.Full, name, kShareRead));
        } else {
            const std::array entries{name};
            BRINDLE_TRY(const auto body, encode_delete_record(entries));
            BRINDLE_CHECK(manager.AppendUndoRecord('N', Links()[1], body));
        }
    }
    return SaveCreated(target.Base, target.Relative);
}

Status TQXCopyAction::SaveCreated(const std::u16string& base, const std::u16string& relative) {
    // Once one level is missing, so are all below it.
    std::vector<DeleteEntry> created;
    for (size_t at = relative.find(u'\\'); at != std::u16string::npos; at = relative.find(u'\\', at + 1)) {
        const std::u16string level = relative.substr(0, at + 1);
        if (created.empty() && folder_exists(Files(), path_join(base, level))) continue;
        created.push_back(DeleteEntry{level, data_.EnVar});
    }
    if (created.empty()) return {};
    BRINDLE_TRY(const auto body, encode_delete_record(created));
    return ActionManager()->AppendUndoRecord('N', Links()[1], body);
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

void TQXCopyAction::NoteForReadme(const std::u16string& folderText) {
    TRVMemIniFile& journal = ActionManager()->JournalIni();
    if (!journal.ValueExists(kAllSection, ComponentID()))
        (void)journal.WriteString(kAllSection, ComponentID(), ComponentID());
    const bool gameFolder = ActionManager()->EnVarPath(data_.EnVar).Path.empty();
    (void)journal.WriteString(kFoldersSection, gameFolder ? kGameFolderKey : std::u16string_view(data_.EnVar),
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
