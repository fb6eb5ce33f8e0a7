/*
 * Checks an installed package by running it again over overlays, with no uninstaller written and
 * the registration replayed. Each listed change becomes an item whose state follows from its
 * change kind. Archive entries stand in for their archives, files with line changes become
 * text-file items, and removed files become deleted-file items. The package's delete records are
 * then read directly, so deleted files the run did not meet are still checked. Registry items keep
 * only the values the package's records wrote, not the registration's.
 */
#include "plan/install_check.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "actions/delete_record.h"
#include "base/bytes.h"
#include "base/path.h"
#include "base/text.h"
#include "engine/action_manager.h"
#include "engine/byte_source.h"
#include "engine/package_path.h"
#include "plan/trial_run.h"

namespace brindle {

namespace {

// Delete records are fixed-size entries; a body larger than this is not
// read into memory.
constexpr uint64_t kLargestDeleteRecord = 64 * 1024 * 1024;

// The run's change tells the present state: writing the same content means intact, having to add
// means missing, and having to change or remove means changed. For example, a file the package
// deletes that the run would remove is there again.
ItemState StateOf(ChangeKind kind) {
    switch (kind) {
        case ChangeKind::Unchanged: return ItemState::Intact;
        case ChangeKind::Added: return ItemState::Missing;  // it would have to be made again
        case ChangeKind::Changed:
        case ChangeKind::Removed: return ItemState::Changed;  // there again, or different
    }
    return ItemState::Changed;
}

// The files the package's delete records name, resolved as the action
// resolves them. Folders (a trailing separator) are left out.
Expected<std::vector<std::u16string>> DeletedFiles(FileSystem& files, Shell& shell, const BodyScanners& scanners,
                                                  const CheckRequest& request) {
    BRINDLE_TRY(auto file, files.open(request.package, FileAccess::Read, kShareRead, FileDisposition::OpenExisting));
    BRINDLE_TRY(FileByteSource source, FileByteSource::open(*file));
    BRINDLE_TRY(const PackageInspection inspection, inspect_package(source, scanners));
    std::vector<std::u16string> paths;
    const std::u16string documents = shell.documents_folder().value_or(std::u16string());
    for (const InspectedEntry& record : inspection.records) {
        // Only records with the delete record's id and a known body size are decoded; all others
        // are skipped.
        if (record.id != PackageEntryId{'N', 2} || !record.body_size) continue;
        if (*record.body_size > kLargestDeleteRecord) return make_error("a delete record is too large to check");
        // The body is read whole and starts with a 32-bit entry count. A short read, or an entry
        // that fails to decode, ends the whole check with an error.
        std::vector<uint8_t> body(static_cast<size_t>(*record.body_size));
        BRINDLE_CHECK(source.read_at(record.body_offset, body, "delete record"));
        ByteReader in(body);
        BRINDLE_TRY(const uint32_t count, in.u32("delete record count"));
        for (uint32_t i = 0; i < count; ++i) {
            BRINDLE_TRY(const DeleteEntry entry, decode_delete_entry(in));
            if (entry.Path.empty() || is_path_separator(entry.Path.back())) continue;
            std::u16string base = request.game;
            // An entry with an environment variable is kept only when it names the documents
            // folder and the shell reports one.
            if (!entry.EnVar.empty()) {
                if (entry.EnVar != kDocumentsFolder || documents.empty()) continue;
                base = documents;
            }
            auto full = resolve_package_path(base, entry.Path);
            if (full) paths.push_back(std::move(*full));
        }
    }
    return paths;
}

}  // namespace

// Any failed step makes this false, since the items that step would have made are not listed. With
// no failures, an empty item list counts as intact.
bool InstallCheck::AllIntact() const {
    return failures.empty() &&
           std::all_of(items.begin(), items.end(), [](const CheckedItem& item) { return item.state == ItemState::Intact; });
}

std::string_view item_state_name(ItemState state) {
    switch (state) {
        case ItemState::Intact: return "intact";
        case ItemState::Changed: return "changed";
        case ItemState::Missing: return "missing";
    }
    return "changed";
}

Expected<InstallCheck> check_installation(FileSystem& files, Registry* registry, Shell& shell,
                                          const BodyScanners& scanners, const CheckRequest& request) {
    InstallCheck check;
    TrialRun trial(files, registry, shell, request.registry_folder);
    TrialRequest run{request.package, request.game, {}, false, request.language};
    // A registered mod's entry may share its key with the registry
    // records' model entries, and the registration writes last.
    run.replay_registration = true;
    BRINDLE_TRY(const TrialResult result, trial.Run(run));
    // A run that never started has nothing to compare. One that stopped part-way still yields
    // items, and its failures are kept.
    if (!result.installer) return make_error("the file is an uninstaller, not an installer");
    if (result.outcome == RunOutcome::NotStarted) return make_error(result.error);
    check.failures = result.failures;
    BRINDLE_TRY(const ChangeList changes, list_changes(trial.FileOverlay(), trial.RegistryOverlay()));

    std::map<std::u16string, std::vector<LineChange>> lines;
    // Line changes are grouped by upper-cased path, so each file below finds its lines whatever
    // its letter case.
    for (const LineChange& line : changes.lines) lines[to_upper(line.file)].push_back(line);
    std::set<std::u16string> archives;
    for (const ArchiveEntryChange& entry : changes.archive_entries) {
        archives.insert(to_upper(entry.archive));
        check.items.push_back({CheckedItem::Kind::ArchiveEntry, StateOf(entry.kind), entry.archive,
                               utf8_to_utf16(entry.name), {}});
    }
    std::set<std::u16string> deleted;
    for (const FileChange& file : changes.files) {
        // The archive's own bytes change with any entry; its entries are
        // the items.
        if (file.folder || archives.count(to_upper(file.path)) != 0) continue;
        CheckedItem item{CheckedItem::Kind::File, StateOf(file.kind), file.path, {}, {}};
        // The path is recorded so the delete-record pass below does not list the same file a
        // second time.
        if (file.kind == ChangeKind::Removed) {
            item.kind = CheckedItem::Kind::DeletedFile;
            deleted.insert(to_upper(file.path));
        }
        auto text = lines.find(to_upper(file.path));
        if (text != lines.end()) {
            item.kind = CheckedItem::Kind::TextFile;
            item.lines = std::move(text->second);
        }
        check.items.push_back(std::move(item));
    }
    BRINDLE_TRY(const auto gone, DeletedFiles(files, shell, scanners, request));
    for (const std::u16string& path : gone) {
        // insert returns false for a path already present, which skips files the run removed and
        // paths named in several records.
        if (!deleted.insert(to_upper(path)).second) continue;
        auto attributes = files.attributes(path);
        // A folder of that name is not what the record deleted.
        if (attributes && (*attributes & file_attr::kDirectory) != 0) continue;
        // A path that exists is changed, since it is there again. A path whose attributes cannot
        // be read is taken as absent and so intact.
        check.items.push_back({CheckedItem::Kind::DeletedFile, attributes ? ItemState::Changed : ItemState::Intact,
                               path, {}, {}});
    }
    // The values the records wrote are the items; the registration's own
    // values are not the package's.
    std::set<std::tuple<int, std::u16string, std::u16string>> written;
    // The overlay keeps its writes in order, and record_registry_changes counts those made before
    // the registration replay. So these are the records' writes, keyed without regard to case.
    const auto& registryChanges = trial.RegistryOverlay().Changes();
    for (size_t i = 0; i < result.record_registry_changes && i < registryChanges.size(); ++i) {
        const OverlayRegistryChange& change = registryChanges[i];
        written.emplace(static_cast<int>(change.root), to_upper(change.key), to_upper(change.name));
    }
    // A changed value becomes an item only when a record wrote it; a value written by the
    // registration alone is skipped.
    for (const RegistryValueChange& value : changes.registry) {
        if (written.count({static_cast<int>(value.root), to_upper(value.key), to_upper(value.name)}) == 0) continue;
        check.items.push_back({CheckedItem::Kind::RegistryValue, StateOf(value.kind),
                               std::u16string(registry_root_name(value.root)) + u"\\" + value.key, value.name, {}});
    }
    return check;
}

}  // namespace brindle
