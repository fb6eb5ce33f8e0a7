#include "platform/posix/posix_path.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "base/path.h"
#include "base/text.h"
#include "platform/file_error.h"
#include "platform/posix/posix_errno.h"
#include "platform/posix/posix_name_cache.h"
#include "platform/win_error.h"

namespace brindle {

namespace {

// The names of `text` after "." and ".." are applied. ".." above the start
// of a relative path stays, for the system to follow; above "/" it is "/".
std::vector<std::string> split_names(std::string_view text, bool absolute) {
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = start;
        while (end < text.size() && text[end] != '/' && text[end] != '\\') ++end;
        const std::string_view name = text.substr(start, end - start);
        if (name == "..") {
            if (!names.empty() && names.back() != "..")
                names.pop_back();
            else if (!absolute)
                names.emplace_back(name);
        } else if (!name.empty() && name != ".") {
            names.emplace_back(name);
        }
        start = end + 1;
    }
    return names;
}

std::string join_name(const std::string& folder, std::string_view name) {
    std::string joined = folder;
    if (!joined.empty() && joined.back() != '/') joined += '/';
    joined += name;
    return joined;
}

// The entry at `path` with the kind and size of what it leads to, and
// whether it is a symbolic link; a dangling link counts as an entry of its
// own (as on Windows, where the link can still be listed and deleted).
// errno is left from the lookup when nothing is there.
bool lookup_entry(const std::string& path, struct stat& info, bool& is_link) {
    if (::lstat(path.c_str(), &info) != 0) return false;
    is_link = S_ISLNK(info.st_mode);
    if (is_link) {
        struct stat target {};
        if (::stat(path.c_str(), &target) == 0) info = target;
    }
    return true;
}

}  // namespace

Expected<NativePath> resolve_path(std::u16string_view path, std::string_view action, FolderNameCache& names_kept) {
    if (path.empty()) return file_error(action, path, win_error::kPathNotFound);
    const bool absolute = is_path_separator(path.front());
    const std::vector<std::string> names = split_names(utf16_to_utf8(path), absolute);

    NativePath result;
    std::string direct = absolute ? "/" : "";
    for (const auto& name : names) direct = join_name(direct, name);
    if (direct.empty()) direct.push_back('.');

    // Most paths are written with the case they have on disk.
    if (lookup_entry(direct, result.info, result.is_link)) {
        result.path = std::move(direct);
        result.exists = true;
        return result;
    }
    if (errno != ENOENT && errno != ENOTDIR) return file_error(action, path, win_error_from_errno(errno));
    if (names.empty()) return file_error(action, path, win_error::kPathNotFound);  // the current folder is gone

    std::string folder = absolute ? "/" : "";
    size_t first = 0;
    // Mostly only the last name is missing, and its folder is as written:
    // the name as written is known to be missing there.
    bool lastMissing = false;
    if (names.size() > 1 && errno == ENOENT) {
        std::string parent = absolute ? "/" : "";
        for (size_t i = 0; i + 1 < names.size(); ++i) parent = join_name(parent, names[i]);
        struct stat info {};
        if (::stat(parent.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            folder = std::move(parent);
            first = names.size() - 1;
            lastMissing = true;
        }
    }
    for (size_t i = first; i < names.size(); ++i) {
        const bool last = i + 1 == names.size();
        std::string candidate = join_name(folder, names[i]);
        bool found = false;
        if (last && lastMissing)
            errno = ENOENT;
        else
            found = last ? lookup_entry(candidate, result.info, result.is_link)
                         : ::stat(candidate.c_str(), &result.info) == 0;
        if (!found) {
            if (errno == ENOTDIR) return file_error(action, path, win_error::kPathNotFound);
            if (errno != ENOENT) return file_error(action, path, win_error_from_errno(errno));
            auto other = names_kept.Find(folder, names[i]);
            if (other) {
                std::string other_path = join_name(folder, *other);
                if (last ? lookup_entry(other_path, result.info, result.is_link)
                         : ::stat(other_path.c_str(), &result.info) == 0) {
                    candidate = std::move(other_path);
                    found = true;
                }
            }
        }
        if (!found) {
            if (!last) return file_error(action, path, win_error::kPathNotFound);
            result.path = std::move(candidate);
            result.exists = false;
            return result;
        }
        if (!last && !S_ISDIR(result.info.st_mode)) return file_error(action, path, win_error::kPathNotFound);
        folder = std::move(candidate);
    }
    result.path = std::move(folder);
    result.exists = true;
    return result;
}

}  // namespace brindle
