/*
 * Decides whether a running process may belong to a given Wine prefix, using only
 * /proc/<pid>/environ and the /proc/<pid>/cwd link. The environment is read with a size cap and
 * parsed for the prefix it names, which is then compared after resolving links. Every case where
 * the answer cannot be told (an unreadable file, a relative name, an unreadable link) answers
 * true, so only clear evidence of another prefix gives false.
 */
#include "platform/posix/wine_processes.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/posix/wine_prefix.h"

namespace brindle {

namespace {

// The whole file, or nothing when it cannot be read (a process of another
// user, or one that just ended).
std::optional<std::string> read_proc_file(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string content;
    char buffer[4096];
    bool failed = false;
    // An environment is rarely larger; the cap keeps one odd process from
    // costing much.
    while (content.size() < 1024 * 1024) {
        // The cap is checked before each read, so the content can pass 1 MiB by up to one
        // 4096-byte buffer.
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // A read error throws away what was read so far, while end of file (0) just ends the loop.
        if (got < 0) failed = true;
        if (got <= 0) break;
        content.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    if (failed) return std::nullopt;
    return content;
}

std::string resolved(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    // A name that cannot be resolved, for example a prefix that no longer exists, is compared as
    // written.
    if (real == nullptr) return path;
    std::string text(real);
    std::free(real);
    return text;
}

}  // namespace

std::optional<std::string> wine_prefix_of_environment(std::string_view environment) {
    std::optional<std::string> prefix;
    std::optional<std::string> home;
    while (!environment.empty()) {
        // The last entry may lack its NUL; then end is npos and substr takes the rest.
        const size_t end = environment.find('\0');
        const std::string_view entry = environment.substr(0, end);
        // An empty WINEPREFIX= is ignored, and a later entry replaces an earlier one. The 11 is
        // the length of "WINEPREFIX=", as 5 is of "HOME=".
        if (entry.starts_with("WINEPREFIX=") && entry.size() > 11) prefix = std::string(entry.substr(11));
        if (entry.starts_with("HOME=") && entry.size() > 5) home = std::string(entry.substr(5));
        if (end == std::string_view::npos) break;
        environment.remove_prefix(end + 1);
    }
    if (prefix) return prefix;
    // HOME counts only when no non-empty WINEPREFIX was seen.
    if (home) return *home + "/.wine";
    return std::nullopt;
}

bool wine_process_may_run_in(const std::string& proc_folder, const std::string& prefix) {
    const std::optional<std::string> environment = read_proc_file(proc_folder + "/environ");
    // An environment that cannot be read, or is empty, tells nothing, so the process counts as
    // possibly in the prefix.
    if (!environment || environment->empty()) return true;
    const std::optional<std::string> named = wine_prefix_of_environment(*environment);
    // A relative or empty name cannot be compared with the absolute prefix.
    if (!named || named->empty() || named->front() != '/') return true;
    // The name is resolved because `prefix` arrives with its links resolved, so a prefix named
    // through a link still matches.
    if (resolved(*named) == prefix) return true;
    // A program started by hand from inside the prefix's drive.
    char cwd[4096];
    const ssize_t length = ::readlink((proc_folder + "/cwd").c_str(), cwd, sizeof cwd);
    // readlink does not add a NUL and truncates silently, so a result that fills the buffer is
    // treated as unknown.
    if (length <= 0 || static_cast<size_t>(length) >= sizeof cwd) return true;
    return path_is_inside(std::string_view(cwd, static_cast<size_t>(length)), prefix);
}

}  // namespace brindle
