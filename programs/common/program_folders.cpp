/*
 * Paths are made absolute by joining relative ones onto the current folder, then folding "." and
 * ".." as text only, without asking the file system whether any part exists. Folder creation
 * records exactly the levels it made, outermost first, so that remove_empty_folders can walk that
 * list backwards and take away only those.
 */
#include "common/program_folders.h"

#include "base/path.h"
#include "base/text.h"
#include "platform/file_util.h"

namespace brindle {

namespace {

// The root of an absolute path: "C:\", "\\server\share\", "/".
size_t root_length(std::u16string_view path) {
    // A drive letter gives a root of 3 with its separator ("C:\") and 2 without ("C:"); only the
    // colon at index 1 is checked.
    if (path.size() >= 2 && path[1] == u':') return path.size() > 2 && is_path_separator(path[2]) ? 3 : 2;
    if (path.size() >= 2 && is_path_separator(path[0]) && is_path_separator(path[1])) {
        // Server and share belong to the root.
        size_t at = 2;
        // Example: "\\srv\games\x" scans "srv" and "games", each with its following separator,
        // giving 12, the root "\\srv\games\".
        for (int part = 0; part < 2 && at < path.size(); ++part) {
            while (at < path.size() && !is_path_separator(path[at])) ++at;
            if (at < path.size()) ++at;
        }
        return at;
    }
    size_t at = 0;
    while (at < path.size() && is_path_separator(path[at])) ++at;
    return at;
}

std::u16string lexically_normal(std::u16string_view path, char16_t separator) {
    const size_t root = root_length(path);
    std::vector<std::u16string_view> parts;
    // Empty names from doubled or trailing separators and "." are dropped, and ".." never climbs
    // past the root, so "C:\..\a\.\b\..\c\" becomes "C:\a\c" without a trailing separator.
    for (size_t at = root; at < path.size();) {
        size_t end = at;
        while (end < path.size() && !is_path_separator(path[end])) ++end;
        const std::u16string_view part = path.substr(at, end - at);
        if (part == u"..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != u".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    std::u16string normal = path_with_separators(path.substr(0, root), separator);
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i != 0) normal += separator;
        normal += parts[i];
    }
    return normal;
}

}  // namespace

Expected<std::u16string> absolute_path(FileSystem& files, std::u16string_view path, char16_t separator) {
    if (path_is_absolute(path)) return lexically_normal(path, separator);
    BRINDLE_TRY(const std::u16string current, files.current_folder());
    return lexically_normal(path_join(current, path), separator);
}

std::u16string with_trailing_separator(std::u16string_view path, char16_t separator) {
    std::u16string folder(path);
    if (folder.empty() || !is_path_separator(folder.back())) folder += separator;
    return folder;
}

Expected<std::vector<std::u16string>> create_missing_folders(FileSystem& files, std::u16string_view folder) {
    std::vector<std::u16string> missing;
    // Walks up until a folder exists, inserting at the front so the list ends outermost first;
    // parent == at stops at a root that is its own parent.
    for (std::u16string_view at = path_without_trailing_separator(folder); !at.empty() && !folder_exists(files, at);) {
        missing.insert(missing.begin(), std::u16string(at));
        const std::u16string_view parent = path_parent(at);
        if (parent == at) break;
        at = parent;
    }
    std::vector<std::u16string> created;
    for (const std::u16string& level : missing) {
        // The levels already made are removed again before the error is returned.
        if (Status made = files.create_folder(level); !made) {
            remove_empty_folders(files, created);
            return std::move(made).error();
        }
        created.push_back(level);
    }
    return created;
}

void remove_empty_folders(FileSystem& files, const std::vector<std::u16string>& folders) {
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
        // A folder that is not empty (145) keeps its parents too.
        if (!files.remove_folder(*it)) return;
    }
}

// "C:/Games/" and "c:\games" match; ".." is not resolved here.
bool same_path(std::u16string_view a, std::u16string_view b) {
    return equals_ignore_case(path_with_separators(path_without_trailing_separator(a), u'\\'),
                              path_with_separators(path_without_trailing_separator(b), u'\\'));
}

}  // namespace brindle
