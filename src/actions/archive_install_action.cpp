#include "actions/archive_install_action.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "actions/archive_action_phrases.h"
#include "actions/archive_model_rules.h"
#include "actions/archive_undo.h"
#include "actions/staged_file.h"
#include "actions/target_path.h"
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
constexpr std::u16string_view kImgSection = u"IMG";
constexpr std::u16string_view kCounterSection = u"IMG_COUNTER";
constexpr std::u16string_view kOriginalSection = u"IMG_ORIGINAL";
// Replacements inside this archive, and of the radar's placement files,
// always go to the archive's end.
constexpr std::u16string_view kAppendOnlyArchive = u"gta3.img";

std::u16string number_text(uint64_t value) { return utf8_to_utf16(std::to_string(value)); }

ImgArchive::Placement placement_for(std::u16string_view archivePath, std::u16string_view name) {
    const std::u16string lower = to_lower(name);
    const bool radar = lower.starts_with(u"radar") && lower.ends_with(u".ipl");
    return radar || path_file_name(archivePath) == kAppendOnlyArchive ? ImgArchive::Placement::End
                                                                       : ImgArchive::Placement::FreeSpace;
}

}  // namespace

struct TQXActionGTAInstallSA::Run {
    TQXActionManager& manager;
    PackageReader& package;
    std::vector<uint8_t> buffer;
    std::unique_ptr<ImgArchive> archive;
    // What undoes the open archive's staged edits, written just before
    // they are committed.
    std::vector<SavedArchiveEntry> saved;
    std::vector<ArchiveEntryHeader> added;
};

TQXActionGTAInstallSA::TQXActionGTAInstallSA(FileSystem& files) : TQXAction(files, std::u16string(kComponentId)) {
    SetLangList(archive_install_phrase_table());
    GetLinks();
}

void TQXActionGTAInstallSA::GetLinks() { SetLinks({kRestoreLink, kDeleteLink}); }

std::u16string TQXActionGTAInstallSA::GetDiscriptionAction() { return Phrase(archive_install_phrase::kHeading); }

Status TQXActionGTAInstallSA::InstallMod() {
    TQXActionManager* manager = ActionManager();
    if (manager == nullptr) return make_error("N3 is not linked to a manager", win_error::kInvalidParameter);
    PackageReader& package = manager->PackageHandle();
    RefreshBufferSize();
    Run run{*manager, package, std::vector<uint8_t>(BufferSize()), nullptr, {}, {}};

    BRINDLE_TRY(const uint32_t count, package.ReadU32("N3 entry count"));
    BRINDLE_CHECK(package.CheckCount(count, archive_entry::kHeaderSize, "N3 entries:"));
    Status result;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t size = 0;
        auto header = read_archive_entry_header(package, size);
        if (package.Failed()) return std::move(header).error();
        uint64_t left = size;
        Status done;
        if (header) {
            data_ = std::move(*header);
            done = InstallEntry(run, left);
        } else {
            data_ = ArchiveEntryHeader{{}, {}, {}, size};
            done = Fail(header.error(), utf8_to_utf16(header.error().message));
        }
        if (done) continue;
        // An installation stops at its first failure and is rolled back,
        // with none of this record's edits committed; an uninstall passes
        // over the entry and restores what it can.
        if (manager->Installator() || package.Failed()) return done;
        BRINDLE_CHECK(package.Skip(left, "N3 entry content"));
        if (result) result = std::move(done);
    }
    if (Status committed = CommitArchive(run); !committed && result) result = std::move(committed);
    return result;
}

Status TQXActionGTAInstallSA::CommitArchive(Run& run) {
    if (!run.archive) return {};
    // The record's data is in the archive's free space; the uninstaller
    // learns how to undo it before the directory names it.
    Status done = save_archive_undo(run.manager, Links()[0], Links()[1], *run.archive, run.saved, run.added);
    if (done) done = run.archive->Commit();
    run.saved.clear();
    run.added.clear();
    run.archive.reset();
    return done ? done : Fail(done.error());
}

Status TQXActionGTAInstallSA::InstallEntry(Run& run, uint64_t& left) {
    TQXActionManager& manager = run.manager;
    FileSystem& files = Files();
    const bool automatic = manager.AutoInstall();

    // Only an installation applies the model choice: an uninstaller's
    // records carry the names the entries were installed under.
    if (manager.Installator()) {
        const ArchiveTarget target = apply_model_rules(
            {manager.PackageIni(), ComponentID(), manager.IdMod(), manager.TypeMod()}, {data_.ArchivePath, data_.Name});
        data_.ArchivePath = target.ArchivePath;
        data_.Name = target.Name;
        if (automatic && target.SkinSelector) {
            auto skin = resolve_target(manager, files, u"", data_.ArchivePath);
            if (!skin || !file_exists(files, skin->Full)) {
                manager.DoAction(data_.Name, Phrase(archive_install_phrase::kErrorImporting));
                // The box links to the page where the player gets the skin
                // selector.
                const std::u16string linkText = Phrase(archive_install_phrase::kSkinSelector);
                const std::u16string address = Phrase(archive_install_phrase::kSkinSelectorAddress);
                const std::u16string after = Phrase(archive_install_phrase::kAfterLink);
                return FailStep(Phrase(archive_install_phrase::kNotInstalled), DialogLink{linkText, address, after},
                                Phrase(archive_install_phrase::kErrorCaption),
                                make_error("the skin selector's archive cleo\\skin.img is missing",
                                           win_error::kFileNotFound));
            }
        }
    }
    auto name = img_name_bytes(data_.Name);
    if (!name) return Fail(name.error(), utf8_to_utf16(name.error().message));
    manager.DoAction(data_.Name,
                     automatic ? Phrase(archive_install_phrase::kImportingFile)
                               : manager.Phrase(manager_phrase::kExtracting),
                     path_join(data_.ArchivePath, data_.Name));
    if (!automatic) return ExtractEntry(run, left);

    auto target = resolve_target(manager, files, u"", data_.ArchivePath);
    if (!target) return Fail(target.error(), utf8_to_utf16(target.error().message));
    const std::u16string& full = target->Full;
    if (file_exists(files, full)) {
        if (Status normal = files.set_attributes(full, 0); !normal) return Fail(normal.error());
    }
    if (run.archive && !equals_ignore_case(run.archive->Path(), full)) BRINDLE_CHECK(CommitArchive(run));
    if (!run.archive) {
        auto opened = ImgArchive::OpenForEditing(files, full);
        if (!opened) return Fail(opened.error());
        run.archive = std::move(*opened);
    }
    ImgArchive& archive = *run.archive;
    const std::optional<size_t> found = archive.FindIgnoreCase(*name);
    const uint64_t size = data_.DataSize;
    // An entry that is there already gets its new data in its own place
    // when it fits, so that installing and uninstalling again and again
    // leaves the archive as it was. Its old data must be safe first: in the
    // uninstaller (saved below, before the write), or, in an uninstall, in
    // the uninstaller that is restoring it. An installation without an
    // uninstaller writes elsewhere and loses nothing if it fails midway.
    const bool inPlace = found && (!manager.Installator() || UndoWanted()) && archive.FitsInPlace(*found, size);

    if (UndoWanted() && manager.ClaimFirstTouch(full, data_.Name)) {
        ArchiveEntryHeader as{target->Relative, data_.Name, data_.EnVar, 0};
        if (found) {
            // Saved under the archive's own spelling, so that an uninstall
            // puts back exactly the entry that was there. A first touch is
            // never a staged entry: its data is what the disk names.
            const ImgEntry& old = *found < archive.CommittedEntries().size() ? archive.CommittedEntries()[*found]
                                                                             : archive.Entries()[*found];
            as.Name = img_name_text(old.Name);
            if (inPlace) {
                const SavedArchiveEntry saved[] = {{std::move(as), old}};
                if (Status done = save_archive_entries(manager, Links()[0], archive, saved); !done) {
                    return Fail(done.error());
                }
            } else {
                run.saved.push_back({std::move(as), old});
            }
        } else {
            run.added.push_back(std::move(as));
        }
    }

    PackageReader& package = run.package;
    std::span<uint8_t> buffer = run.buffer;
    const ImgArchive::ContentWriter content = [&package, buffer, &left](File& out, uint64_t bytes) {
        const uint64_t start = package.Position();
        Status copied = package.CopyTo(out, bytes, buffer, "archive entry content");
        left -= package.Position() - start;
        return copied;
    };
    Status written = found ? archive.Replace(*found, size, content, placement_for(data_.ArchivePath, data_.Name),
                                             inPlace)
                           : archive.Add(*name, size, content);
    if (!written) return Fail(written.error());
    return {};
}

Status TQXActionGTAInstallSA::ExtractEntry(Run& run, uint64_t& left) {
    TQXActionManager& manager = run.manager;
    FileSystem& files = Files();
    auto archivePath = confine_package_path(data_.ArchivePath);
    if (!archivePath) return Fail(archivePath.error(), utf8_to_utf16(archivePath.error().message));
    const std::u16string fileName(path_file_name(*archivePath));
    const std::u16string key = to_lower(*archivePath);

    // A second archive of the same file name gets a numbered folder; an
    // archive met again keeps the folder it got first.
    uint32_t number = 1;
    if (const auto known = archiveNumbers_.find(key); known != archiveNumbers_.end()) {
        number = known->second;
    } else if (const auto named = folderNumbers_.find(to_lower(fileName)); named != folderNumbers_.end()) {
        number = named->second + 1;
    }
    std::u16string folderKey = *archivePath;
    if (number != 1) folderKey += u"(" + number_text(number) + u")";
    const std::u16string folder =
        Phrase(archive_install_phrase::kToImportTo) + std::u16string(path_file_name(folderKey));
    auto target = resolve_target_in(files, target_base(manager, u""), folder + u"\\" + data_.Name);
    if (!target) return Fail(target.error(), utf8_to_utf16(target.error().message));
    if (Status made = create_folders(files, path_parent(target->Full)); !made) return Fail(made.error());
    if (Status written = write_from_package(files, run.package, target->Full, data_.DataSize, run.buffer, left);
        !written) {
        return Fail(written.error());
    }

    TRVMemIniFile& journal = manager.JournalIni();
    if (!journal.ValueExists(kAllSection, ComponentID())) {
        (void)journal.WriteString(kAllSection, ComponentID(), ComponentID());
    }
    const std::u16string counterKey = folderKey + data_.Name;
    if (journal.ReadString(kCounterSection, counterKey, u"1") == number_text(number)) {
        (void)journal.WriteString(kImgSection, *archivePath, data_.Name);
    } else {
        (void)journal.WriteString(kImgSection, folderKey, data_.Name);
        (void)journal.WriteString(kCounterSection, counterKey, number_text(number));
        (void)journal.WriteString(kOriginalSection, counterKey, *archivePath);
    }
    archiveNumbers_.emplace(key, number);
    uint32_t& highest = folderNumbers_[to_lower(fileName)];
    highest = std::max(highest, number);
    return {};
}

bool TQXActionGTAInstallSA::WriteToReadme() {
    TQXActionManager* manager = ActionManager();
    if (manager == nullptr) return false;
    TRVMemIniFile& journal = manager->JournalIni();
    std::vector<std::u16string>& lines = manager->ReadmeLines();
    const std::vector<std::u16string> keys = journal.ReadSection(kImgSection);
    for (size_t i = 0; i < keys.size(); ++i) {
        const std::u16string& key = keys[i];
        const std::u16string entry = journal.ReadString(kImgSection, key, u"");
        const std::u16string archive = journal.ReadString(kOriginalSection, key + entry, key);
        const std::u16string folder =
            u"\"" + Phrase(archive_install_phrase::kToImportTo) + std::u16string(path_file_name(key)) + u"\"";
        const std::u16string line = SetStringTemplate(
            Phrase(i == 0 ? archive_install_phrase::kImportFirst : archive_install_phrase::kImportFurther), u"%dir%",
            folder);
        lines.push_back(line + u" " + Phrase(archive_install_phrase::kGameFolder) + u"\\" + archive);
    }
    if (keys.empty()) return false;
    lines.emplace_back();
    lines.push_back(Phrase(archive_install_phrase::kDownloadTool));
    lines.push_back(Phrase(archive_install_phrase::kDownloadEditor));
    return true;
}

Expected<bool> TQXActionGTAInstallSA::WriteMetka(std::u16string_view path) {
    BRINDLE_TRY(auto archive, ImgArchive::OpenForEditing(Files(), std::u16string(path)));
    return archive->WriteMetka();
}

std::u16string TQXActionGTAInstallSA::ShowErrorMessageInstall(const Error& cause) const {
    const std::u16string head = Phrase(archive_install_phrase::kCannotComplete);
    if (cause.code == win_error::kSharingViolation || cause.code == win_error::kLockViolation) {
        return head + u" " + Phrase(archive_install_phrase::kLocked);
    }
    // Without a system code (a damaged archive, a refused name) the error's
    // own message says more than "Error code - 0".
    if (cause.code == 0) return head + u"\n" + utf8_to_utf16(cause.message);
    return head + u"\n" + Phrase(archive_install_phrase::kErrorCode) + u" " + number_text(cause.code);
}

Error TQXActionGTAInstallSA::Fail(const Error& cause, std::u16string_view refusal) {
    TQXActionManager& manager = *ActionManager();
    manager.DoAction(data_.Name, Phrase(archive_install_phrase::kErrorImporting));
    std::u16string text;
    if (manager.Installator()) {
        text = refusal.empty() ? ShowErrorMessageInstall(cause)
                               : Phrase(archive_install_phrase::kCannotComplete) + u"\n" + std::u16string(refusal);
    } else {
        // Nothing is rolled back here: the player learns which entry stays
        // as the mod left it.
        text = Phrase(archive_install_phrase::kErrorImporting) + u" " + data_.Name + u" (" + data_.ArchivePath +
               u"): ";
        text += !refusal.empty() ? std::u16string(refusal) : utf8_to_utf16(cause.message);
    }
    return FailStep(text, Phrase(archive_install_phrase::kErrorCaption), cause);
}

}  // namespace brindle
