/*
 * Finds installed mods from two sources: the registry entries under the game folder's hashed key
 * and the files of the uninstaller folder. Both are merged in a map keyed by upper-cased path, so
 * each file appears once and the list comes out sorted. mod_footprint runs one uninstaller over
 * overlays without writing an uninstaller and keeps its file and archive-entry changes other than
 * Unchanged. A failure becomes the problem text, not an error.
 */
#include "plan/installed_mods.h"

#include <algorithm>
#include <map>

#include "app/uninstaller_place.h"
#include "base/md5.h"
#include "base/path.h"
#include "base/text.h"
#include "plan/trial_run.h"

namespace brindle {

namespace {

constexpr std::u16string_view kModsKey = u"SOFTWARE\\Tessaly\\GTA San Andreas\\";

std::u16string ReadText(Registry& registry, std::u16string_view key, std::u16string_view name) {
    auto value = registry.read_value(RegistryRoot::LocalMachine, key, name);
    // A missing value, or one of another type, gives empty text, which add then refuses as a file
    // name or takes as no name.
    if (!value || value->type != RegistryType::String) return {};
    return value->text;
}

// A file name from the registry names a file in the uninstaller folder and
// nothing else.
bool PlainFileName(std::u16string_view name) {
    // Anything with a separator or a colon is refused, as are the dot names; for example,
    // "..\x.exe" and "C:x.exe" are not taken.
    return !name.empty() && name != u"." && name != u".." &&
           std::none_of(name.begin(), name.end(), [](char16_t c) { return is_path_separator(c) || c == u':'; });
}

}  // namespace

std::vector<InstalledMod> installed_mods(FileSystem& files, Registry* registry, std::u16string_view game,
                                        const RegistryFolderName& registry_folder) {
    const std::u16string folder = uninstaller_folder(game);
    std::map<std::u16string, InstalledMod> found;
    auto add = [&](std::u16string_view fileName, std::u16string name) {
        if (!PlainFileName(fileName)) return;
        std::u16string path = path_join(folder, fileName);
        auto attributes = files.attributes(path);
        // Only an existing file counts; a missing file or a folder of that name is not an
        // installed mod.
        if (!attributes || (*attributes & file_attr::kDirectory) != 0) return;
        // The first spelling seen is kept. A registry name replaces any earlier one, and the file
        // name fills in only when no source named the mod.
        InstalledMod& mod = found[to_upper(path)];
        if (mod.uninstaller.empty()) mod.uninstaller = path;
        if (!name.empty()) mod.name = std::move(name);
        if (mod.name.empty()) mod.name = std::u16string(fileName);
    };
    // With no registry, only the folder listing counts.
    if (registry != nullptr) {
        // The key ends in the hash of the folder as registry_folder renames it, or of the game
        // path as given.
        const std::u16string named = registry_folder ? registry_folder(game) : std::u16string(game);
        const std::u16string folderKey = std::u16string(kModsKey) + utf8_to_utf16(PathHash(named));
        auto visit = [&](const std::u16string& key) {
            add(ReadText(*registry, key, u"uninst"), ReadText(*registry, key, u"name"));
        };
        if (auto mods = registry->subkeys(RegistryRoot::LocalMachine, folderKey)) {
            for (const std::u16string& mod : *mods) {
                const std::u16string key = folderKey + u"\\" + mod;
                // A Models subkey is not a mod itself: each of its subkeys is visited as a mod
                // entry.
                if (!equals_ignore_case(mod, u"Models")) {
                    visit(key);
                    continue;
                }
                if (auto models = registry->subkeys(RegistryRoot::LocalMachine, key)) {
                    for (const std::u16string& model : *models) visit(key + u"\\" + model);
                }
            }
        }
    }
    // Uninstallers the registry lost track of still count.
    if (auto listed = files.list_folder(folder)) {
        for (const FolderEntry& entry : *listed) {
            if (!entry.is_folder) add(entry.name, {});
        }
    }
    std::vector<InstalledMod> mods;
    for (auto& [key, mod] : found) mods.push_back(std::move(mod));
    return mods;
}

ModFootprint mod_footprint(FileSystem& files, Registry* registry, Shell& shell, const InstalledMod& mod,
                           std::u16string_view game, const RegistryFolderName& registry_folder) {
    ModFootprint footprint{mod, {}, {}, {}};
    TrialRun trial(files, registry, shell, registry_folder);
    TrialRequest request;
    request.package = mod.uninstaller;
    request.game = std::u16string(game);
    request.write_uninstaller = false;
    auto ran = trial.Run(request);
    if (!ran) {
        footprint.problem = ran.error().message;
        return footprint;
    }
    if (ran->installer) {
        footprint.problem = "not an uninstaller";
        return footprint;
    }
    auto changes = list_changes(trial.FileOverlay(), trial.RegistryOverlay());
    if (!changes) {
        footprint.problem = changes.error().message;
        return footprint;
    }
    for (FileChange& change : changes->files) {
        if (change.kind != ChangeKind::Unchanged) footprint.files.push_back(std::move(change));
    }
    for (ArchiveEntryChange& change : changes->archive_entries) {
        if (change.kind != ChangeKind::Unchanged) footprint.entries.push_back(std::move(change));
    }
    return footprint;
}

}  // namespace brindle
