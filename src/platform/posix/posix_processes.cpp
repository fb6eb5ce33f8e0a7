#include "platform/posix/posix_processes.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "base/text.h"
#include "platform/app_services.h"
#include "platform/posix/wine_processes.h"

namespace brindle {

namespace {

std::string_view base_name(std::string_view path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool is_process_folder(const char* name) {
    if (*name == '\0') return false;
    for (; *name != '\0'; ++name) {
        if (*name < '0' || *name > '9') return false;
    }
    return true;
}

// The file name of the program a process runs; empty when it cannot be
// read (a process of another user, or one that just ended).
std::u16string exe_name(const std::string& folder) {
    char target[4096];
    ssize_t length = ::readlink((folder + "/exe").c_str(), target, sizeof target);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof target) return {};
    std::string_view path(target, static_cast<size_t>(length));
    // The link of a program whose file was replaced or removed ends so.
    constexpr std::string_view kDeleted = " (deleted)";
    if (path.ends_with(kDeleted)) path.remove_suffix(kDeleted.size());
    return utf8_to_utf16(base_name(path));
}

std::string read_small_file(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::string content;
    char buffer[4096];
    // The arguments of a process can be long; the program path comes first.
    while (content.size() < 64 * 1024) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0) break;
        content.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return content;
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

class PosixProcesses final : public Processes {
public:
    explicit PosixProcesses(std::string winePrefix) : winePrefix_(std::move(winePrefix)) {}

    bool is_running(std::u16string_view name) override {
        // Kernel threads and processes of other users show no program.
        if (name.empty()) return false;
        std::unique_ptr<DIR, DirCloser> proc(::opendir("/proc"));
        if (!proc) return false;
        while (const dirent* entry = ::readdir(proc.get())) {
            if (!is_process_folder(entry->d_name)) continue;
            std::string folder = std::string("/proc/") + entry->d_name;
            if (equals_ignore_case(exe_name(folder), name)) return true;
            // Under Wine the process runs the loader; its arguments name
            // the Windows program.
            std::u16string wine = wine_program_name(read_small_file(folder + "/cmdline"));
            if (!wine.empty() && equals_ignore_case(wine, name) &&
                (winePrefix_.empty() || wine_process_may_run_in(folder, winePrefix_))) {
                return true;
            }
        }
        return false;
    }

private:
    // The game's prefix, when it has one: Windows programs of other
    // prefixes do not count.
    std::string winePrefix_;
};

}  // namespace

std::u16string wine_program_name(std::string_view cmdline) {
    while (!cmdline.empty()) {
        size_t end = cmdline.find('\0');
        std::string_view argument = cmdline.substr(0, end);
        std::u16string name = utf8_to_utf16(base_name(argument));
        if (name.size() > 4 && equals_ignore_case(std::u16string_view(name).substr(name.size() - 4), u".exe")) {
            return name;
        }
        if (end == std::string_view::npos) break;
        cmdline.remove_prefix(end + 1);
    }
    return {};
}

std::unique_ptr<Processes> make_native_processes() { return std::make_unique<PosixProcesses>(std::string()); }

std::unique_ptr<Processes> make_posix_processes(std::string wine_prefix) {
    return std::make_unique<PosixProcesses>(std::move(wine_prefix));
}

}  // namespace brindle
