/*
 * Builds the starter manifest for init. run_init_job resolves the manifest path against the
 * current folder and refuses a folder, an existing file without force, or a missing parent folder.
 * folder_manifest then lists the mod folder with list_files_below and writes one copy record whose
 * sources are relative to the manifest's folder. split_path reduces absolute paths to a root and
 * names, both for relative_path and for comparing with the skipped file. The text is put together
 * by hand, with each path quoted through json_text.
 */
#include "brindle-pack/manifest_init.h"

#include <nlohmann/json.hpp>

#include <utility>
#include <vector>

#include "base/path.h"
#include "base/text.h"
#include "brindle-pack/file_record_manifest.h"
#include "platform/file_util.h"
#include "platform/win_error.h"

namespace brindle::pack {

namespace {

// The game the installer serves unless the author says otherwise: GTA San
// Andreas.
constexpr int kDefaultGameId = 2;

// An absolute path cut into its root ("", "C:" or the UNC "\\server") and
// its names, with "." dropped and ".." taken back.
struct SplitPath {
    std::u16string root;
    std::vector<std::u16string> names;
};

// "C:\a\.\b\..\c" gives root "C:" and the names a and c; a ".." at the top is dropped. Looping
// while start <= size also takes the name after the last separator.
SplitPath split_path(std::u16string_view path) {
    SplitPath split;
    size_t start = 0;
    if (path.size() >= 2 && is_path_separator(path[0]) && is_path_separator(path[1])) {
        split.root = u"\\\\";  // the server's name becomes the first name
        start = 2;
    } else if (path.size() >= 2 && path[1] == u':') {
        split.root = std::u16string(path.substr(0, 2));
        start = 2;
    }
    while (start <= path.size()) {
        size_t end = start;
        while (end < path.size() && !is_path_separator(path[end])) ++end;
        const std::u16string_view name = path.substr(start, end - start);
        if (name == u"..") {
            if (!split.names.empty()) split.names.pop_back();
        } else if (!name.empty() && name != u".") {
            split.names.emplace_back(name);
        }
        start = end + 1;
    }
    return split;
}

std::u16string absolute(std::u16string_view path, std::u16string_view base) {
    if (path_is_absolute(path)) return std::u16string(path);
    return path_join(base, path);
}

// Dumping a JSON string gives its quoted, escaped form: a"b becomes "a\"b".
std::string json_text(std::u16string_view text) { return nlohmann::json(utf16_to_utf8(text)).dump(); }

}  // namespace

// From C:\mods\pack to C:\mods\src\x, the common part is "mods", and the result is "../src/x".
// Roots are compared without case, names exactly.
std::u16string relative_path(std::u16string_view from, std::u16string_view to) {
    const SplitPath base = split_path(from);
    const SplitPath target = split_path(to);
    size_t common = 0;
    while (common < base.names.size() && common < target.names.size() && base.names[common] == target.names[common]) {
        ++common;
    }
    // Different drives, or different shares of a server, have no way
    // between them (".." never climbs above a share); paths that share only
    // the root read better as they are.
    const bool unc = base.root == u"\\\\";
    // A UNC path needs both the server and the share in common, which is why common must reach 2.
    // When nothing below the root is shared, as with C:\a and C:\b\c, `to` is returned whole with
    // '/' separators.
    const bool only_the_root = common == 0 && !base.names.empty();
    if (compare_ignore_case(base.root, target.root) != 0 || (unc && common < 2) || only_the_root) {
        return path_with_separators(to, u'/');
    }
    std::u16string result;
    for (size_t i = common; i < base.names.size(); ++i) result += result.empty() ? u".." : u"/..";
    for (size_t i = common; i < target.names.size(); ++i) {
        if (!result.empty()) result += u'/';
        result += target.names[i];
    }
    // The same folder gives ".".
    return result.empty() ? u"." : result;
}

Expected<FolderManifest> folder_manifest(FileSystem& fs, std::u16string_view folder,
                                         std::u16string_view manifest_folder, std::u16string_view skip) {
    const std::u16string source = absolute(folder, manifest_folder);
    if (!folder_exists(fs, source)) {
        return make_error("\"" + utf16_to_utf8(folder) + "\" is not a folder", win_error::kPathNotFound);
    }
    BRINDLE_TRY(const auto files, list_files_below(fs, source));
    const std::u16string prefix = relative_path(manifest_folder, source);
    const SplitPath skipped = split_path(skip);

    std::string entries;
    size_t count = 0;
    for (const std::u16string& file : files) {
        const std::u16string full = path_join(source, file);
        // The comparison uses split form, so "." parts or different separators in either path
        // still match.
        if (!skip.empty()) {
            const SplitPath here = split_path(full);
            if (here.root == skipped.root && here.names == skipped.names) continue;
        }
        // Sources use '/' and targets use '\': prefix "../src" and the file "cars\a.dff" give
        // source "../src/cars/a.dff" and target "cars\a.dff".
        const std::u16string from = prefix == u"." ? path_with_separators(file, u'/')
                                                   : prefix + u'/' + path_with_separators(file, u'/');
        entries += std::string(count == 0 ? "" : ",\n") + "      {\"source\": " + json_text(from) +
                   ", \"target\": " + json_text(path_with_separators(file, u'\\')) + "}";
        ++count;
    }
    // This also happens when the only file is the skipped manifest.
    if (count == 0) return make_error("\"" + utf16_to_utf8(folder) + "\" holds no files");

    const SplitPath named = split_path(source);
    // The last folder name becomes the mod's name; a bare root falls back to "My mod".
    const std::u16string name = named.names.empty() ? std::u16string(u"My mod") : named.names.back();
    std::string text;
    text += "{\n";
    text += "  \"description\": {\n";
    text += "    \"name\": " + json_text(name) + ",\n";
    text += "    \"game_id\": " + std::to_string(kDefaultGameId) + ",\n";
    text += "    \"type\": 0,\n";
    text += "    \"mod_id\": 0,\n";
    text += "    \"default_path\": \"\",\n";
    text += "    \"description\": \"\"\n";
    text += "  },\n";
    text += "  \"records\": [\n";
    text += "    {\"id\": \"N1\", \"files\": [\n";
    text += entries + "\n";
    text += "    ]}\n";
    text += "  ]\n";
    text += "}\n";
    return FolderManifest{std::move(text), count};
}

Expected<InitSummary> run_init_job(FileSystem& fs, const InitJob& job) {
    BRINDLE_TRY(const std::u16string current, fs.current_folder());
    const std::u16string manifest = absolute(job.manifest, current);
    if (folder_exists(fs, manifest)) {
        return make_error("\"" + utf16_to_utf8(job.manifest) + "\" is a folder; name the manifest file to write",
                          win_error::kAccessDenied);
    }
    if (!job.force && file_exists(fs, manifest)) {
        return make_error("\"" + utf16_to_utf8(job.manifest) +
                              "\" exists and may hold your edits; give --force to replace it",
                          win_error::kFileExists);
    }
    const std::u16string manifest_folder(path_parent(manifest));
    if (!folder_exists(fs, manifest_folder)) {
        return make_error("the folder of \"" + utf16_to_utf8(job.manifest) + "\" does not exist",
                          win_error::kPathNotFound);
    }
    BRINDLE_TRY(const FolderManifest made,
                folder_manifest(fs, absolute(job.folder, current), manifest_folder, manifest));
    BRINDLE_CHECK(
        write_file_atomic(fs, manifest, {reinterpret_cast<const uint8_t*>(made.text.data()), made.text.size()}));
    return InitSummary{made.files};
}

}  // namespace brindle::pack
