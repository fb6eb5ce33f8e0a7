/*
 * Finds zenity or kdialog in $PATH, builds its argument vector, runs it through posix_spawn with
 * its standard output on a pipe, and turns the single printed line into the chosen folder. Each
 * browse searches for the picker again, so a tool installed or removed later is noticed. Every
 * failure on the way (no picker, a failed spawn, a failing exit, more than one line) ends as
 * nullopt, just as Cancel does.
 */
#include "platform/posix/posix_folder_browser.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "base/text.h"
#include "platform/app_services.h"

// The process environment, passed to posix_spawn so that the picker inherits it.
extern char** environ;

namespace brindle {

namespace {

struct Picker {
    PickerTool tool;
    std::string program;
};

std::optional<Picker> find_picker() {
    const char* path = std::getenv("PATH");
    // Without $PATH, only these two system folders are searched.
    std::string_view list = path != nullptr ? path : "/usr/bin:/bin";
    // zenity is chosen when both tools are found.
    if (auto zenity = find_program("zenity", list)) return Picker{PickerTool::Zenity, *zenity};
    if (auto kdialog = find_program("kdialog", list)) return Picker{PickerTool::Kdialog, *kdialog};
    return std::nullopt;
}

// Runs the picker and collects what it prints; nullopt when it could not be
// started or ended with a failure (which is also how both report Cancel).
std::optional<std::string> run_picker(const std::string& program, const std::vector<std::string>& arguments) {
    int out[2];
    // Both ends are close-on-exec; the child still gets the write end as its stdout, because the
    // descriptor made by dup2 does not carry that flag.
    if (::pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    int spawned = ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return std::nullopt;
    }
    std::string output;
    char buffer[4096];
    for (;;) {
        ssize_t got = ::read(out[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        // Reading goes on to the end so the picker never blocks on a full pipe, but output stops
        // growing once it reaches 64 KiB, with the last chunk taking it at most 4095 bytes
        // further.
        if (output.size() < 64 * 1024) output.append(buffer, static_cast<size_t>(got));
    }
    ::close(out[0]);
    int status = 0;
    // waitpid is retried on EINTR so the child is always reaped.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A picker killed by a signal and one exiting with a nonzero code both count as no answer.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return output;
}

class PosixFolderBrowser final : public FolderBrowser {
public:
    std::optional<std::u16string> browse(std::u16string_view title, std::u16string_view start_folder) override {
        auto picker = find_picker();
        if (!picker) return std::nullopt;
        auto output = run_picker(picker->program, folder_picker_command(picker->tool, utf16_to_utf8(title),
                                                                        utf16_to_utf8(start_folder)));
        if (!output) return std::nullopt;
        auto folder = picked_folder(std::move(*output));
        if (!folder) return std::nullopt;
        return utf8_to_utf16(*folder);
    }
};

}  // namespace

std::vector<std::string> folder_picker_command(PickerTool tool, std::string_view title, std::string_view start_folder) {
    // Only an absolute start folder is passed: anything else could be read
    // as an option of the picker.
    std::string start;
    if (!start_folder.empty() && start_folder.front() == '/') {
        start = start_folder;
        // Example: "/home/u" becomes "/home/u/" and "/" stays "/"; a relative "docs" gives no
        // start folder at all.
        if (start.back() != '/') start += '/';
    }
    if (tool == PickerTool::Zenity) {
        std::vector<std::string> command{"zenity", "--file-selection", "--directory", "--title=" + std::string(title)};
        // zenity opens the folder a path ending in '/' names.
        if (!start.empty()) command.push_back("--filename=" + start);
        return command;
    }
    // kdialog takes the title as a separate argument, and the start folder goes after
    // --getexistingdirectory as an argument of its own.
    std::vector<std::string> command{"kdialog", "--title", std::string(title), "--getexistingdirectory"};
    if (!start.empty()) command.push_back(start);
    return command;
}

std::optional<std::string> find_program(std::string_view program, std::string_view path_list) {
    while (true) {
        size_t colon = path_list.find(':');
        // With no colon left, substr takes the whole rest, which is the last entry. Example:
        // "/usr/bin::bin" tries "/usr/bin", then skips "" and the relative "bin".
        std::string_view folder = path_list.substr(0, colon);
        // An empty entry would mean the current folder: never run a program
        // from there.
        if (!folder.empty() && folder.front() == '/') {
            std::string candidate = std::string(folder) + "/" + std::string(program);
            struct stat info {};
            // stat follows links, so a link to an executable regular file also counts; access
            // checks execution for this process.
            if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0) {
                return candidate;
            }
        }
        if (colon == std::string_view::npos) return std::nullopt;
        path_list.remove_prefix(colon + 1);
    }
}

std::optional<std::string> picked_folder(std::string output) {
    // Example: "/home/u/\n" becomes "/home/u/" and then "/home/u"; "/\n" gives "/"; "a\nb\n" still
    // holds a line break and gives nullopt.
    if (!output.empty() && output.back() == '\n') output.pop_back();
    if (output.empty() || output.find('\n') != std::string::npos) return std::nullopt;
    // The picker's answer is a folder; the root stays "/".
    while (output.size() > 1 && output.back() == '/') output.pop_back();
    return output;
}

// Performs the same PATH search that browse does.
bool native_folder_browser_available() { return find_picker().has_value(); }

std::unique_ptr<FolderBrowser> make_native_folder_browser() { return std::make_unique<PosixFolderBrowser>(); }

}  // namespace brindle
