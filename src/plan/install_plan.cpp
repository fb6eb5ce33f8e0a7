/*
 * Builds a plan by running the package over overlays with an uninstaller written. It keeps only
 * the changes other than Unchanged and sets the needed bytes against the given free space. Every
 * other installed mod's uninstaller is then run for its footprint, and the plan's changes are
 * matched against those footprints.
 */
#include "plan/install_plan.h"

#include <algorithm>
#include <set>

#include "base/path.h"
#include "base/text.h"

namespace brindle {

namespace {

bool IsArchive(std::u16string_view path) {
    // A name must be longer than its suffix, so a file called just ".img" is not taken as an
    // archive.
    return path.size() > 4 && equals_ignore_case(path.substr(path.size() - 4), u".img");
}

// Paths as Windows compares them.
std::u16string PathKey(std::u16string_view path) {
    std::u16string key = to_upper(path);
    std::replace(key.begin(), key.end(), u'/', u'\\');
    return key;
}

template <typename T>
void DropUnchanged(std::vector<T>& items) {
    std::erase_if(items, [](const T& item) { return item.kind == ChangeKind::Unchanged; });
}

}  // namespace

std::vector<PlanConflict> find_conflicts(const ChangeList& changes, const std::vector<ModFootprint>& mods) {
    std::vector<PlanConflict> conflicts;
    for (const ModFootprint& mod : mods) {
        std::set<std::u16string> files;
        for (const FileChange& change : mod.files) {
            if (!change.folder) files.insert(PathKey(change.path));
        }
        std::set<std::pair<std::u16string, std::u16string>> entries;
        for (const ArchiveEntryChange& change : mod.entries) {
            // Entry names are converted from UTF-8 and upper-cased, so "A.DFF" and "a.dff" meet.
            entries.emplace(PathKey(change.archive), to_upper(utf8_to_utf16(change.name)));
        }
        for (const FileChange& change : changes.files) {
            // Archives are left to the entry loop below. An Unchanged item leaves the file as it
            // is, so it cannot clash.
            if (change.folder || change.kind == ChangeKind::Unchanged || IsArchive(change.path)) continue;
            // Conflicts are listed per mod: a path two mods changed is listed twice, once with
            // each.
            if (files.count(PathKey(change.path)) != 0) conflicts.push_back({change.path, {}, mod.mod});
        }
        for (const ArchiveEntryChange& change : changes.archive_entries) {
            if (change.kind == ChangeKind::Unchanged) continue;
            if (entries.count({PathKey(change.archive), to_upper(utf8_to_utf16(change.name))}) != 0) {
                conflicts.push_back({change.archive, change.name, mod.mod});
            }
        }
    }
    return conflicts;
}

Expected<InstallPlan> make_install_plan(FileSystem& files, Registry* registry, Shell& shell,
                                        const PlanRequest& request) {
    InstallPlan plan;
    TrialRun trial(files, registry, shell, request.registry_folder);
    BRINDLE_TRY(plan.run, trial.Run(TrialRequest{request.package, request.game, request.uninstaller, true,
                                                 request.language}));
    if (!plan.run.installer) return make_error("the file is an uninstaller, not an installer");
    BRINDLE_TRY(plan.changes, list_changes(trial.FileOverlay(), trial.RegistryOverlay()));
    DropUnchanged(plan.changes.files);
    DropUnchanged(plan.changes.archive_entries);
    DropUnchanged(plan.changes.registry);
    plan.space = DiskSpace{plan.changes.bytes_needed, request.free_space};

    std::vector<ModFootprint> footprints;
    for (const InstalledMod& mod : installed_mods(files, registry, request.game, request.registry_folder)) {
        // A reinstallation meets its own earlier installation: no conflict.
        if (!plan.run.uninstaller.empty() && equals_ignore_case(mod.uninstaller, plan.run.uninstaller)) continue;
        ModFootprint footprint = mod_footprint(files, registry, shell, mod, request.game, request.registry_folder);
        // An unreadable uninstaller becomes a note and is left out of the conflict check, instead
        // of failing the plan.
        if (!footprint.problem.empty()) {
            plan.notes.push_back(u"the uninstaller " + mod.uninstaller + u" could not be read: " +
                                 utf8_to_utf16(footprint.problem));
            continue;
        }
        footprints.push_back(std::move(footprint));
    }
    plan.conflicts = find_conflicts(plan.changes, footprints);
    return plan;
}

}  // namespace brindle
