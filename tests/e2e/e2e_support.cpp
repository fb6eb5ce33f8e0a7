/*
 * Starts brindle-pack and the cli as child processes with a fixed argument vector and an
 * environment of only HOME and PATH. Standard output and error come back through files or a
 * pseudo-terminal. run_program and run_on_terminal share Exec for the vectors and wait_exit for
 * the status. E2eTest::SetUp makes a mkdtemp scratch root with game, home and work folders, and
 * writes the stub program that pack passes to brindle-pack. snapshot, read_bytes and write_bytes
 * give the byte-exact folder comparisons the tests rely on.
 */
#include "e2e/e2e_support.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace brindle::e2e {

namespace {

// Builds the argument and environment vectors before fork, so that the
// child only calls async-signal-safe functions.
struct Exec {
    // Every string is pushed before any pointer is taken, so growth of strings cannot leave argv
    // or envp pointing at freed storage.
    Exec(const fs::path& program, const std::vector<std::string>& args, const fs::path& home) {
        strings.push_back(program.string());
        for (const std::string& arg : args) strings.push_back(arg);
        // Strings before argc are arguments; the rest become the environment, so the child sees
        // only HOME and, if set, PATH.
        argc = strings.size();
        strings.push_back("HOME=" + home.string());
        if (const char* path = std::getenv("PATH")) strings.push_back(std::string("PATH=") + path);
        for (size_t i = 0; i < strings.size(); ++i) {
            (i < argc ? argv : envp).push_back(strings[i].data());
        }
        argv.push_back(nullptr);
        envp.push_back(nullptr);
    }

    std::vector<std::string> strings;
    size_t argc = 0;
    std::vector<char*> argv;
    std::vector<char*> envp;
};

int wait_exit(pid_t pid) {
    int status = 0;
    // Retries while waitpid fails, as it does when interrupted.
    while (::waitpid(pid, &status, 0) < 0) {
    }
    // A child killed by a signal gives 128 plus the signal number, as shells report it: SIGKILL
    // (9) gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

const fs::path E2eTest::kCli = BRINDLE_CLI_PATH;
const fs::path E2eTest::kPack = BRINDLE_PACK_PATH;

ProgramRun run_program(const fs::path& program, const std::vector<std::string>& args, const fs::path& folder,
                       const fs::path& home) {
    Exec exec(program, args, home);
    // .out and .err sit in the run folder, so two runs in the same folder must not overlap.
    const fs::path out_file = folder / ".out";
    const fs::path err_file = folder / ".err";
    const std::string folder_text = folder.string();
    const std::string out_text = out_file.string();
    const std::string err_text = err_file.string();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(out_text.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(err_text.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Standard input comes from /dev/null, so the program never waits on input. 126 means the
        // child could not set up its files or folder; 127 below means execve failed.
        if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
            ::chdir(folder_text.c_str()) != 0) {
            ::_exit(126);
        }
        ::execve(exec.argv[0], exec.argv.data(), exec.envp.data());
        ::_exit(127);
    }
    ProgramRun run;
    run.exit_code = wait_exit(pid);
    // Read only after the child has exited, so the files are complete. They are then removed so
    // they do not stay in the folder.
    run.out = read_bytes(out_file);
    run.err = read_bytes(err_file);
    fs::remove(out_file);
    fs::remove(err_file);
    return run;
}

ProgramRun run_on_terminal(const fs::path& program, const std::vector<std::string>& args, const fs::path& folder,
                           const fs::path& home) {
    Exec exec(program, args, home);
    const std::string folder_text = folder.string();
    int terminal = -1;
    winsize size{};
    // A fixed 100 by 30 window, so line wrapping is the same on every run.
    size.ws_col = 100;
    size.ws_row = 30;
    const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, &size);
    if (pid == 0) {
        if (::chdir(folder_text.c_str()) != 0) ::_exit(126);
        ::execve(exec.argv[0], exec.argv.data(), exec.envp.data());
        ::_exit(127);
    }
    ProgramRun run;
    // forkpty failed: exit_code stays -1 and out stays empty.
    if (pid < 0) return run;
    char buffer[4096];
    for (;;) {
        // Standard output and error share the terminal, so both arrive in out and err stays empty.
        const ssize_t got = ::read(terminal, buffer, sizeof buffer);
        // The terminal reports an error (EIO) once the program has ended.
        if (got <= 0) break;
        run.out.append(buffer, static_cast<size_t>(got));
    }
    ::close(terminal);
    run.exit_code = wait_exit(pid);
    return run;
}

Snapshot snapshot(const fs::path& root) {
    Snapshot snap;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // generic_string uses '/', so the keys match the tests' literal paths.
        const std::string relative = fs::relative(entry.path(), root).generic_string();
        // Folders get a marker, so empty folders are part of the comparison.
        snap[relative] = entry.is_directory() ? std::string("<folder>") : read_bytes(entry.path());
    }
    return snap;
}

std::string read_bytes(const fs::path& path) {
    // A missing or unreadable file reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_bytes(const fs::path& path, const std::string& bytes) {
    // Missing parent folders are created first.
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void E2eTest::SetUp() {
    std::string pattern = (fs::temp_directory_path() / "brindle-e2e.XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, giving each test its own root.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    game_ = root_ / "game";
    home_ = root_ / "home";
    work_ = root_ / "work";
    for (const fs::path& folder : {game_, home_, work_}) fs::create_directories(folder);

    pe_test::PeTestOptions options;
    options.resources = pe_test::package_resources(0);
    stubImage_ = pe_test::build_pe_image(options);
    stub_ = root_ / "stub.exe";
    // Written once per test; every package the test makes is packed onto this stub.
    write_bytes(stub_, std::string(stubImage_.bytes.begin(), stubImage_.bytes.end()));
}

void E2eTest::TearDown() {
    std::error_code ignored;
    // Errors are ignored so a failed cleanup does not fail the test.
    fs::remove_all(root_, ignored);
}

ProgramRun E2eTest::pack(const std::string& manifest_json, const fs::path& out) {
    const fs::path manifest = root_ / "manifest.json";
    write_bytes(manifest, manifest_json);
    // brindle-pack runs in work_ with home_ as HOME, like the cli.
    return run_program(kPack, {manifest.string(), "--stub", stub_.string(), "-o", out.string()}, work_, home_);
}

fs::path E2eTest::make_package(const std::string& name, const std::string& description_json,
                               const std::string& records_json) {
    const std::string description =
        description_json.empty() ? R"("name": "Test mod", "game_id": 2)" : description_json;
    const fs::path out = root_ / "downloads" / name;
    fs::create_directories(out.parent_path());
    const ProgramRun packed =
        pack("{\"description\": {" + description + "}, \"records\": " + records_json + "}", out);
    // EXPECT rather than ASSERT: the path is returned even when packing failed.
    EXPECT_EQ(packed.exit_code, 0) << packed.err;
    return out;
}

// 3000 'x' bytes; the overwrite case expects this content to be left alone.
void E2eTest::place_game() { write_bytes(game_ / "gta_sa.exe", std::string(3000, 'x')); }

void E2eTest::fill_game() {
    place_game();
    write_bytes(game_ / "data" / "handling.cfg", "; handling\r\nLANDSTAL 1700.0\r\n");
    // Binary content with a NUL and a 0xff byte, 4 bytes, below a non-ASCII folder.
    write_bytes(game_ / "models" / "Модели" / "текстуры.txd", std::string("\0\x01\x02\xff", 4));
    // An empty folder, which snapshot records and an uninstall must leave in place.
    fs::create_directories(game_ / "empty folder");
}

}  // namespace brindle::e2e
