#include "actions/valve_redirect.h"

#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "actions/delete_record.h"
#include "actions/keyvalues.h"
#include "base/path.h"
#include "base/text.h"
#include "engine/package_path.h"
#include "engine/string_template.h"

namespace brindle {

namespace {

constexpr std::u16string_view kContentFolder = u"cstrike";
constexpr std::u16string_view kAddonFolder = u"cstrike_addon";
constexpr std::u16string_view kManualSearchPath = u"cstrike\\custom\\";
constexpr std::u16string_view kGameInfo = u"cstrike\\gameinfo.txt";
constexpr std::u16string_view kModSearchPath = u"GameInfo{FileSystem{SearchPaths{game+mod";

// Where "cstrike" stands in `path` as a whole component. Matching whole
// components keeps names that merely contain the word as they are:
// "cstrike_addon\..." must not become "cstrike_addon_addon\...", nor a
// file "cstrike_theme.wav" move into a folder.
std::vector<size_t> content_folder_components(std::u16string_view path) {
    std::vector<size_t> found;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = start;
        while (end < path.size() && !is_path_separator(path[end])) ++end;
        if (equals_ignore_case(path.substr(start, end - start), kContentFolder)) found.push_back(start);
        start = end + 1;
    }
    return found;
}

std::u16string replace_components(std::u16string_view path, const std::vector<size_t>& at,
                                  std::u16string_view replacement) {
    std::u16string out;
    size_t done = 0;
    for (const size_t position : at) {
        out.append(path.substr(done, position - done));
        out.append(replacement);
        done = position + kContentFolder.size();
    }
    out.append(path.substr(done));
    return out;
}

// The mod's folder name: the running installer's file name without its
// extension ("MyMod.exe" -> "MyMod"). Empty when there is nothing left.
std::u16string installer_folder_name(const TQXActionManager& manager) {
    std::u16string_view name = path_file_name(manager.FileName());
    if (const size_t dot = name.rfind(u'.'); dot != std::u16string_view::npos) name = name.substr(0, dot);
    return std::u16string(name);
}

bool below_steamapps(std::u16string_view gamePath) {
    const std::u16string text = to_lower(path_with_separators(gamePath, u'\\'));
    return text.find(u"\\steamapps\\") != std::u16string::npos;
}

// The first "game+mod" search path of gameinfo.txt as a folder relative to
// the game folder, ready to take the mod's folder name; empty when there is
// none to use.
std::u16string mod_search_path(const TQXActionManager& manager) {
    TKeyValues gameInfo(manager.Services().files, path_join(manager.GamePath(), kGameInfo));
    if (!gameInfo.Parse()) return {};
    std::u16string searchPath = gameInfo.Get(kModSearchPath);
    searchPath = SetStringTemplate(searchPath, u"/", u"\\");
    searchPath = SetStringTemplate(searchPath, u"|all_source_engine_paths|", u"");
    searchPath = SetStringTemplate(searchPath, u"|gameinfo_path|", u"cstrike\\");
    if (searchPath.empty() || path_is_absolute(searchPath)) return {};
    if (searchPath.back() == u'*') searchPath.pop_back();
    return searchPath;
}

Status redirect_into_search_path(TQXActionManager& manager, std::u16string& path, const std::vector<size_t>& at,
                                 uint32_t deleteLink) {
    const std::u16string searchPath = mod_search_path(manager);
    const std::u16string name = installer_folder_name(manager);
    if (searchPath.empty() || name.empty()) return {};
    const std::u16string modFolder = searchPath + name;
    std::u16string redirected = replace_components(path, at, modFolder);

    // The uninstaller removes this folder with all it holds, so it must be
    // the mod's own folder (up to the end of the first inserted name, even
    // when that name also occurs earlier in the path) and lie inside the
    // game folder; a search path that leads elsewhere cancels the
    // redirection.
    const auto folder = confine_package_path(std::u16string_view(redirected).substr(0, at.front() + modFolder.size()));
    if (!folder) return {};
    const auto fullFolder = manager.ResolvePackagePath(u"", *folder);
    if (!fullFolder) return {};

    // Only a folder this installation creates is the mod's to remove: with
    // anything already there (an earlier installation's folder, or even a
    // file of that name) no record is written.
    FileSystem& files = manager.Services().files;
    if (manager.UndoRecordsWanted() && !files.attributes(*fullFolder)) {
        const std::array entries{DeleteEntry{*folder, u""}};
        BRINDLE_TRY(const std::vector<uint8_t> body, encode_delete_record(entries));
        BRINDLE_CHECK(manager.AppendUndoRecord('N', deleteLink, body));
    }
    path = std::move(redirected);
    return {};
}

}  // namespace

Status KostylCSandcss(TQXActionManager& manager, std::u16string& path, uint32_t deleteLink) {
    if (!manager.Installator() || path.empty()) return {};
    const uint32_t game = manager.IdGame();
    if (game != valve_game::kCounterStrike && game != valve_game::kCounterStrikeSource) return {};
    const std::vector<size_t> at = content_folder_components(path);
    if (at.empty()) return {};

    if (game == valve_game::kCounterStrike) {
        // Manual mode extracts into a folder of its own, which tells nothing
        // of the edition, so it always uses the add-on folder.
        if (!manager.AutoInstall() || below_steamapps(manager.GamePath())) {
            path = replace_components(path, at, kAddonFolder);
        }
        return {};
    }
    if (!manager.AutoInstall()) {
        const std::u16string name = installer_folder_name(manager);
        if (!name.empty()) path = replace_components(path, at, std::u16string(kManualSearchPath) + name);
        return {};
    }
    return redirect_into_search_path(manager, path, at, deleteLink);
}

}  // namespace brindle
