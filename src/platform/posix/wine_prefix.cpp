/*
 * Finds the Wine prefix that holds a folder by walking up its parent paths and testing each one
 * for a drive_c folder and a system.reg file, first as the path is written and then in its
 * realpath form. Inside a prefix it picks the Windows user's documents folder, falling back to the
 * only other user under drive_c/users. It also gives the process's Unix user name and a purely
 * textual test of whether one path lies under another. Every test goes through stat, so a link to
 * a folder or file counts as one.
 */
#include "platform/posix/wine_prefix.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace brindle {

namespace {

bool is_folder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool is_file(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool is_prefix(const std::string& folder) {
    // For the root, the test paths become "/drive_c" rather than "//drive_c".
    const std::string base = folder == "/" ? std::string() : folder;
    return is_folder(base + "/drive_c") && is_file(base + "/system.reg");
}

// "/a/b/" and "/a//b" both become "/a/b"; "" stays "".
std::string without_trailing_slashes(std::string_view path) {
    std::string text(path);
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

std::optional<std::string> walk_up(std::string folder) {
    for (;;) {
        if (is_prefix(folder)) return folder;
        const size_t slash = folder.find_last_of('/');
        if (slash == std::string::npos || folder == "/") return std::nullopt;
        // Each turn drops the last component, e.g. "/a/b" → "/a" → "/" → stop after "/" is tested;
        // a relative "a/b" goes to "a" and then stops, because "a" has no slash left.
        folder = slash == 0 ? std::string("/") : without_trailing_slashes(folder.substr(0, slash));
    }
}

// The one Windows user of a prefix made under another name (Proton's
// prefixes have "steamuser"); empty when there is none or more than one.
std::string only_other_user(const std::string& users) {
    std::string found;
    DIR* folder = ::opendir(users.c_str());
    if (folder == nullptr) return {};
    // Entries that are not folders are skipped, and so is "Public". A second candidate clears the
    // first, so the answer is empty unless exactly one folder remains, whatever order readdir
    // gives.
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || name == "Public" || !is_folder(users + "/" + name)) continue;
        if (!found.empty()) {
            found.clear();
            break;
        }
        found = name;
    }
    ::closedir(folder);
    return found;
}

}  // namespace

std::optional<std::string> find_wine_prefix(std::string_view folder) {
    if (folder.empty()) return std::nullopt;
    const std::string written = without_trailing_slashes(folder);
    if (auto found = walk_up(written)) return found;
    char* resolved = ::realpath(written.c_str(), nullptr);
    if (resolved == nullptr) return std::nullopt;
    const std::string real(resolved);
    std::free(resolved);
    // A path with no links would only repeat the walk that already failed.
    if (real == written) return std::nullopt;
    return walk_up(real);
}

std::string wine_documents_folder(std::string_view prefix, std::string_view user) {
    const std::string users = without_trailing_slashes(prefix) + "/drive_c/users";
    std::string home = users + "/" + std::string(user);
    // The fallback user is tried only when the named user's folder is missing.
    if (!is_folder(home)) {
        if (const std::string other = only_other_user(users); !other.empty()) home = users + "/" + other;
    }
    for (const char* name : {"/Documents", "/My Documents"}) {
        if (is_folder(home + name)) return home + name;
    }
    return home + "/Documents";
}

std::string wine_user_name() {
    // getpwuid gives null when the uid has no account entry, as can happen in some containers;
    // $USER is the fallback then.
    if (const passwd* account = ::getpwuid(::getuid()); account != nullptr && account->pw_name != nullptr) {
        return account->pw_name;
    }
    if (const char* user = std::getenv("USER"); user != nullptr) return user;
    return {};
}

bool path_is_inside(std::string_view path, std::string_view folder) {
    const std::string base = without_trailing_slashes(folder);
    if (base.empty()) return false;
    // The root holds every absolute path.
    if (base == "/") return !path.empty() && path.front() == '/';
    if (!path.starts_with(base)) return false;
    // The check at the boundary keeps siblings apart: with folder "/g/a", the path "/g/ab" has 'b'
    // at index 4, so it is not inside, while "/g/a/x" is.
    return path.size() == base.size() || path[base.size()] == '/';
}

}  // namespace brindle
