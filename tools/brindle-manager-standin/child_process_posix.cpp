/*
 * Starts a program with posix_spawn or posix_spawnp from UTF-8 copies of the UTF-16 arguments,
 * optionally sending its standard output to a file, and wraps the resulting pid in PosixChild.
 * exit_code polls with waitpid without blocking and keeps the first result it gets, because once
 * the child has been reaped its pid can no longer be waited for.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/text.h"
#include "child_process.h"
#include "platform/posix/posix_errno.h"

extern char** environ;

namespace brindle::standin {

namespace {

class PosixChild final : public ChildProcess {
public:
    explicit PosixChild(pid_t pid) : pid_(pid) {}

    std::optional<int> exit_code() override {
        // After a successful waitpid the child is reaped and a second call would fail, so the
        // first result is cached and returned from then on.
        if (ended_) return code_;
        int status = 0;
        pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == 0) return std::nullopt;
        ended_ = true;
        // An error from waitpid is reported as -1 and also counts as ended, so later calls do not
        // retry.
        if (done < 0) {
            code_ = -1;
        } else if (WIFEXITED(status)) {
            code_ = WEXITSTATUS(status);
        } else {
            // A child killed by a signal gets 128 plus the signal number, as shells report it:
            // SIGTERM, 15, gives 143.
            code_ = 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        }
        return code_;
    }
    uint32_t id() const override { return static_cast<uint32_t>(pid_); }

private:
    pid_t pid_;
    bool ended_ = false;
    int code_ = 0;
};

}  // namespace

Expected<std::unique_ptr<ChildProcess>> start_child(const std::vector<std::u16string>& command,
                                                    const std::u16string& output_file) {
    if (command.empty()) return make_error("no program to start");
    // arguments owns the UTF-8 strings and argv only points into them, so arguments must not grow
    // once argv is built; argv ends with the null pointer that posix_spawn requires.
    std::vector<std::string> arguments;
    for (const auto& argument : command) arguments.push_back(utf16_to_utf8(argument));
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string output = utf16_to_utf8(output_file);
    if (!output.empty()) {
        // The file is opened in the child in place of its standard output, created or truncated,
        // with mode 0644 before the umask.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    pid_t pid = 0;
    // A program named without a folder is looked up on PATH, as a shell
    // would, but its arguments are never read by one.
    const bool search = arguments[0].find('/') == std::string::npos;
    int failed = search ? ::posix_spawnp(&pid, arguments[0].c_str(), &actions, nullptr, argv.data(), environ)
                        : ::posix_spawn(&pid, arguments[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        // posix_spawn returns its error number instead of setting errno, so failed itself goes to
        // strerror and to the conversion into a Windows-style code.
        return make_error("cannot start " + arguments[0] + ": " + std::strerror(failed), win_error_from_errno(failed));
    }
    return std::unique_ptr<ChildProcess>(std::make_unique<PosixChild>(pid));
}

}  // namespace brindle::standin
