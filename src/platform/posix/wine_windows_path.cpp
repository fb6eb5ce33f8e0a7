#include "platform/posix/wine_windows_path.h"

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <vector>

#include "platform/posix/wine_prefix.h"

namespace brindle {

namespace {

struct Drive {
    char letter;
    std::string target;  // resolved, without trailing slash ("/" for the root)
};

std::optional<std::string> real_path(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return std::nullopt;
    std::string text(resolved);
    std::free(resolved);
    return text;
}

std::vector<Drive> prefix_drives(std::string_view prefix) {
    std::string devices(prefix);
    while (devices.size() > 1 && devices.back() == '/') devices.pop_back();
    devices += "/dosdevices";
    std::vector<Drive> drives;
    DIR* folder = ::opendir(devices.c_str());
    if (folder == nullptr) return drives;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        // Only drive links: "c::" and the like name raw devices.
        if (name.size() != 2 || name[1] != ':' || !std::isalpha(static_cast<unsigned char>(name[0]))) continue;
        if (auto target = real_path(devices + "/" + name)) {
            drives.push_back({static_cast<char>(std::toupper(static_cast<unsigned char>(name[0]))), *target});
        }
    }
    ::closedir(folder);
    return drives;
}

std::optional<std::string> on_drive(const std::vector<Drive>& drives, const std::string& path, bool folder) {
    const Drive* best = nullptr;
    for (const Drive& drive : drives) {
        if (!path_is_inside(path, drive.target)) continue;
        // Equal targets: the first letter, as the listing is unordered.
        if (best == nullptr || drive.target.size() > best->target.size() ||
            (drive.target.size() == best->target.size() && drive.letter < best->letter)) {
            best = &drive;
        }
    }
    if (best == nullptr) return std::nullopt;
    std::string rest = best->target == "/" ? path.substr(1) : path.substr(std::min(path.size(), best->target.size() + 1));
    std::string windows{best->letter, ':', '\\'};
    for (char c : rest) windows += c == '/' ? '\\' : c;
    while (windows.size() > 3 && windows.back() == '\\') windows.pop_back();
    if (folder && windows.back() != '\\') windows += '\\';
    return windows;
}

// The path with its links resolved; the part that does not exist yet is
// kept as written below its deepest existing folder.
std::string resolved_path(std::string written) {
    std::string rest;
    for (;;) {
        if (auto real = real_path(written)) return *real == "/" ? "/" + rest : rest.empty() ? *real : *real + "/" + rest;
        const size_t slash = written.find_last_of('/');
        if (slash == std::string::npos || written == "/") return written;
        rest = rest.empty() ? written.substr(slash + 1) : written.substr(slash + 1) + "/" + rest;
        written = slash == 0 ? std::string("/") : written.substr(0, slash);
    }
}

}  // namespace

std::optional<std::string> wine_windows_path(std::string_view prefix, std::string_view path) {
    if (path.empty() || path.front() != '/') return std::nullopt;
    const bool folder = path.back() == '/';
    const std::vector<Drive> drives = prefix_drives(prefix);
    if (drives.empty()) return std::nullopt;
    std::string written(path);
    while (written.size() > 1 && written.back() == '/') written.pop_back();
    // Drive targets are resolved, so the path is compared resolved too: a
    // prefix reached through a link would otherwise fall to z: (the root).
    return on_drive(drives, resolved_path(written), folder);
}

}  // namespace brindle
