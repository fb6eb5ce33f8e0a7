/*
 * Runs a program under test in a forked child with a fixed argument vector and environment. The
 * child's standard input is /dev/null, and its output and error are caught in two files in the
 * scratch folder. The parent then waits for the child and reports how it ended. Every string the
 * child needs is prepared before fork, so the child only opens, duplicates, changes folder and
 * calls execve. The two output files are read only after waitpid returns, when the program has
 * finished writing them.
 */
#include "crash/harness_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace brindle::crash {

namespace {

// A missing or unreadable file gives an empty string.
std::string read_whole_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

std::string ProgramEnd::Describe() const {
    // A signal takes precedence over the exit code: a process ended by signal 9 reads "signal 9".
    return signal != 0 ? "signal " + std::to_string(signal) : "exit " + std::to_string(exit_code);
}

ProgramEnd run_program(const fs::path& program, const std::vector<std::string>& args, const Environment& env,
                       const fs::path& folder, const fs::path& scratch) {
    // Everything the child needs is built before fork: after it only
    // async-signal-safe calls are made.
    std::vector<std::string> strings{program.string()};
    strings.insert(strings.end(), args.begin(), args.end());
    const size_t argc = strings.size();
    Environment all = env;
    // The harness's own PATH is passed on only when env does not set one.
    if (const char* path = std::getenv("PATH"); path != nullptr && all.count("PATH") == 0) all["PATH"] = path;
    // std::map iterates in name order, so the environment is in sorted order.
    for (const auto& [name, value] : all) strings.push_back(name + "=" + value);
    std::vector<char*> argv;
    std::vector<char*> envp;
    // The first argc strings go to argv and the rest to envp. Pointers are taken only once strings
    // has stopped growing, since a reallocation could move short strings and leave the pointers
    // dangling.
    for (size_t i = 0; i < strings.size(); ++i) (i < argc ? argv : envp).push_back(strings[i].data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    const std::string out_file = (scratch / "program.out").string();
    const std::string err_file = (scratch / "program.err").string();
    const std::string folder_text = folder.string();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Exit 126 means the child could not set up its files or folder, and 127 means execve
        // failed. execve takes argv[0] as a path and does no PATH search.
        if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
            ::chdir(folder_text.c_str()) != 0) {
            ::_exit(126);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ProgramEnd end;
    // A failed fork returns the defaults: exit_code -1, signal 0 and empty output.
    if (pid < 0) return end;
    int status = 0;
    // waitpid is retried until it succeeds, for example after an interrupting signal.
    while (::waitpid(pid, &status, 0) < 0) {
    }
    // Exactly one of these holds for a child that has ended. The other field keeps its default.
    if (WIFEXITED(status)) end.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
    end.out = read_whole_file(out_file);
    end.err = read_whole_file(err_file);
    return end;
}

}  // namespace brindle::crash
