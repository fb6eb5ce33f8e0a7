/*
 * Implements the registry service for a Wine prefix by running Wine's reg tool as a child process.
 * Reads go through export_key: the tool exports a key into a PrefixTempFile inside the prefix, and
 * its UTF-16LE bytes are decoded by utf16le and parsed into keys, which subkeys, values and
 * read_value then filter. Changes either import registry-file lines written to such a temporary
 * file or call the tool's delete command, and both go through change, which turns a nonzero exit
 * into an error. exclusive serialises callers with flock on a lock file named after the lock, and
 * find_wine_program finds the wine executable on a PATH value.
 */
#include "platform/posix/wine_registry.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/text.h"
#include "platform/posix/wine_reg_file.h"
#include "platform/registry_path.h"
#include "platform/win_error.h"

// The parent's environment, copied into each child's environment by run_reg.
extern char** environ;

namespace brindle {

namespace {

// access() checks X_OK against the real user and group, and the stat check rejects folders, which
// are also "executable".
bool is_executable_file(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool is_folder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Built in the same form as the key lines of an exported file, so it can be compared with
// RegFileKey::path; an empty path gives the root name alone.
std::u16string full_key(RegistryRoot root, std::u16string_view path) {
    std::u16string key(registry_root_name(root));
    if (!path.empty()) key += u"\\" + std::u16string(path);
    return key;
}

// The short root names the reg tool takes on its command line.
std::string tool_key(RegistryRoot root, std::u16string_view path) {
    // Any root other than LocalMachine is given as HKCU.
    std::string key = root == RegistryRoot::LocalMachine ? "HKLM" : "HKCU";
    if (!path.empty()) key += "\\" + utf16_to_utf8(path);
    return key;
}

Error not_found(RegistryRoot root, std::u16string_view path) {
    return make_error("registry key not found: " + registry_key_text(root, path), win_error::kFileNotFound);
}

// A file in the prefix's temporary folder, which the reg tool reaches as a
// Windows path on drive C:; removed with this object.
class PrefixTempFile {
public:
    // Falls back to drive_c itself when windows/temp is missing, and sets windowsFolder_ to the
    // same folder in Windows form so windows_path names the same file. mkstemps replaces the six
    // X's and keeps the 4-character ".reg" suffix. On failure only error_ is set: fd_ stays -1 and
    // path_ empty, so ready reports the errno and the destructor does nothing.
    explicit PrefixTempFile(const std::string& prefix) {
        std::string folder = prefix + "/drive_c/windows/temp";
        windowsFolder_ = "C:\\windows\\temp\\";
        if (!is_folder(folder)) {
            folder = prefix + "/drive_c";
            windowsFolder_ = "C:\\";
        }
        std::string pattern = folder + "/brindle-reg-XXXXXX.reg";
        const int fd = ::mkstemps(pattern.data(), 4);
        if (fd < 0) {
            error_ = errno;
            return;
        }
        fd_ = fd;
        path_ = pattern;
    }
    // Runs on every return path of export_key and import, so no temporary file is left in the
    // prefix.
    ~PrefixTempFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    PrefixTempFile(const PrefixTempFile&) = delete;
    PrefixTempFile& operator=(const PrefixTempFile&) = delete;

    // Callers check this before write or windows_path, both of which assume the file was created.
    Status ready() const {
        if (fd_ >= 0) return {};
        return make_error(std::string("cannot create a file in the Wine prefix: ") + std::strerror(error_),
                          win_error::kAccessDenied);
    }
    // For example ".../drive_c/windows/temp/brindle-reg-a1B2c3.reg" gives
    // "C:\windows\temp\brindle-reg-a1B2c3.reg".
    std::string windows_path() const { return windowsFolder_ + path_.substr(path_.find_last_of('/') + 1); }

    // Loops over partial writes and retries after EINTR. A write of zero bytes counts as failure
    // so the loop cannot spin forever.
    Status write(const std::string& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t wrote = ::write(fd_, bytes.data() + done, bytes.size() - done);
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote <= 0) return make_error("cannot write the registry file for Wine", win_error::kWriteFault);
            done += static_cast<size_t>(wrote);
        }
        return {};
    }

    // The reg tool writes a new file at the path, so it is read by name.
    Expected<std::string> read() const {
        // Reads until read() returns zero, retrying after EINTR.
        const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return make_error("cannot read the registry file Wine wrote", win_error::kReadFault);
        std::string bytes;
        char buffer[65536];
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            bytes.append(buffer, static_cast<size_t>(got));
        }
        ::close(fd);
        return bytes;
    }

private:
    int fd_ = -1;
    int error_ = 0;
    std::string path_;
    std::string windowsFolder_;
};

// Skips a leading FF FE mark and joins each byte pair low byte first: the bytes 41 00 become u'A'.
// A final odd byte is dropped.
std::u16string utf16le(std::string_view bytes) {
    std::u16string text;
    size_t i = 0;
    if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF && static_cast<uint8_t>(bytes[1]) == 0xFE) i = 2;
    for (; i + 1 < bytes.size(); i += 2) {
        text.push_back(
            static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8)));
    }
    return text;
}

// Holds only the prefix folder and the wine program path. Each call starts a new reg process and
// keeps no state between calls.
class WineRegistry final : public Registry {
public:
    WineRegistry(std::string prefix, std::string wine) : prefix_(std::move(prefix)), wine_(std::move(wine)) {}

    // The path is validated before anything is spawned. Any nonzero exit from the query is read as
    // a missing key.
    Expected<bool> key_exists(RegistryRoot root, std::u16string_view path) override {
        BRINDLE_CHECK(split_registry_path(path));
        BRINDLE_TRY(int code, run_reg({"query", tool_key(root, path), "/reg:32"}));
        return code == 0;
    }

    // An import file holding only the key line creates that key and its missing parents, and
    // leaves an existing key as it is.
    Status create_key(RegistryRoot root, std::u16string_view path) override {
        BRINDLE_CHECK(split_registry_path(path));
        BRINDLE_TRY(std::u16string key, reg_file_key_line(full_key(root, path)));
        return import(key, root, path);
    }

    // An empty name list means the path names the root. Existence is checked first so a missing
    // key fails with not-found rather than the access-denied error that change would give.
    Status delete_key(RegistryRoot root, std::u16string_view path) override {
        BRINDLE_TRY(auto names, split_registry_path(path));
        if (names.empty()) return make_error("a registry root cannot be removed", win_error::kAccessDenied);
        BRINDLE_TRY(bool exists, key_exists(root, path));
        if (!exists) return not_found(root, path);
        // Wine's import ignores /reg:32 for removals; its delete command
        // honours it.
        return change({"delete", tool_key(root, path), "/f", "/reg:32"}, root, path);
    }

    // The export holds the key and its descendants. Only paths exactly one level below are kept:
    // below "HKEY_CURRENT_USER\Software\", "...\Software\A" gives "A", while "...\Software\A\B" is
    // skipped because "A\B" holds a backslash. The size test excludes the key itself.
    Expected<std::vector<std::u16string>> subkeys(RegistryRoot root, std::u16string_view path) override {
        BRINDLE_CHECK(split_registry_path(path));
        BRINDLE_TRY(auto keys, export_key(root, path));
        const std::u16string below = full_key(root, path) + u"\\";
        std::vector<std::u16string> names;
        for (const RegFileKey& key : keys) {
            if (key.path.size() <= below.size() || !starts_with_ignore_case(key.path, below)) continue;
            std::u16string_view name = std::u16string_view(key.path).substr(below.size());
            if (name.find(u'\\') == std::u16string_view::npos) names.emplace_back(name);
        }
        std::sort(names.begin(), names.end(),
                  [](const auto& a, const auto& b) { return compare_ignore_case(a, b) < 0; });
        return names;
    }

    // Keys are matched without case. When the export succeeds but holds no section for the key,
    // the result is an empty list.
    Expected<std::vector<RegistryEntry>> values(RegistryRoot root, std::u16string_view path) override {
        BRINDLE_CHECK(split_registry_path(path));
        BRINDLE_TRY(auto keys, export_key(root, path));
        const std::u16string self = full_key(root, path);
        std::vector<RegistryEntry> entries;
        for (RegFileKey& key : keys) {
            if (equals_ignore_case(key.path, self)) {
                entries = std::move(key.values);
                break;
            }
        }
        std::sort(entries.begin(), entries.end(),
                  [](const auto& a, const auto& b) { return compare_ignore_case(a.name, b.name) < 0; });
        return entries;
    }

    // The name is checked first. A missing key fails inside values, through export_key, with
    // not-found.
    Expected<RegistryValue> read_value(RegistryRoot root, std::u16string_view path,
                                       std::u16string_view name) override {
        BRINDLE_CHECK(check_registry_value_name(name));
        BRINDLE_TRY(auto entries, values(root, path));
        for (RegistryEntry& entry : entries) {
            if (equals_ignore_case(entry.name, name)) return std::move(entry.value);
        }
        return make_error("registry value not found: " + registry_key_text(root, path) + " \"" +
                              utf16_to_utf8(name) + "\"",
                          win_error::kFileNotFound);
    }

    // The key line followed by the value line: importing both creates the key when it is missing
    // and replaces the value.
    Status write_value(RegistryRoot root, std::u16string_view path, std::u16string_view name,
                       const RegistryValue& value) override {
        BRINDLE_CHECK(split_registry_path(path));
        BRINDLE_CHECK(check_registry_value_name(name));
        BRINDLE_TRY(std::u16string key, reg_file_key_line(full_key(root, path)));
        BRINDLE_TRY(std::u16string line, reg_file_value_line(name, value));
        return import(key + line, root, path);
    }

    Status delete_value(RegistryRoot root, std::u16string_view path, std::u16string_view name) override {
        // Removing a value that is not there must fail with 2, as Windows
        // does; the import alone would succeed and create the key.
        BRINDLE_CHECK(read_value(root, path, name));
        // The empty name is the key's default value, which reg delete names with /ve instead of
        // /v.
        if (name.empty()) return change({"delete", tool_key(root, path), "/ve", "/f", "/reg:32"}, root, path);
        return change({"delete", tool_key(root, path), "/v", utf16_to_utf8(name), "/f", "/reg:32"}, root, path);
    }

    // The lock name becomes part of a file path, so only letters, digits, '.', '_' and '-' are
    // allowed, which keeps '/' and ".." separators out. For example "accounts" becomes
    // PREFIX/.brindle-accounts.lock. The lock file is left in place afterwards.
    Status exclusive(std::u16string_view lock, const std::function<Status()>& work) override {
        bool valid = !lock.empty();
        for (char16_t c : lock) {
            valid = valid && ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                              c == u'.' || c == u'_' || c == u'-');
        }
        if (!valid) return make_error("invalid lock name: " + utf16_to_utf8(lock), win_error::kInvalidName);
        const std::string path = prefix_ + "/.brindle-" + utf16_to_utf8(lock) + ".lock";
        // Private to the user, and never through a link planted in the
        // prefix to make us create or lock a file elsewhere.
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            return make_error("cannot open the lock file " + path + ": " + std::strerror(errno),
                              win_error::kAccessDenied);
        }
        // flock is retried after EINTR. A nested exclusive call in this process would open a
        // separate description of the same file and wait on its own lock.
        while (::flock(fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                const int error = errno;
                ::close(fd);
                return make_error("cannot lock " + path + ": " + std::strerror(error), win_error::kLockViolation);
            }
        }
        Status status = work();
        ::close(fd);  // releases the lock
        return status;
    }

private:
    // Runs `wine reg ARGS...` with its output discarded; answers its exit
    // code.
    Expected<int> run_reg(const std::vector<std::string>& args) {
        // rawArgv points into these strings, so argv must outlive the spawn.
        std::vector<std::string> argv{wine_, "reg"};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> rawArgv;
        for (std::string& argument : argv) rawArgv.push_back(argument.data());
        rawArgv.push_back(nullptr);

        // The inherited WINEPREFIX and WINEDEBUG are dropped before this program's own values are
        // added, so the child sees exactly one of each.
        std::vector<std::string> env;
        for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
            const std::string_view text(*entry);
            if (text.starts_with("WINEPREFIX=") || text.starts_with("WINEDEBUG=")) continue;
            env.emplace_back(text);
        }
        env.push_back("WINEPREFIX=" + prefix_);
        env.push_back("WINEDEBUG=-all");
        std::vector<char*> rawEnv;
        for (std::string& entry : env) rawEnv.push_back(entry.data());
        rawEnv.push_back(nullptr);

        // The child's standard input, output and error all go to /dev/null, so the tool can
        // neither block on input nor print.
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        // posix_spawnp searches PATH when wine_ holds no slash. It returns an error number instead
        // of setting errno, so that number is what gets passed to strerror.
        const int spawned = ::posix_spawnp(&pid, wine_.c_str(), &actions, nullptr, rawArgv.data(), rawEnv.data());
        ::posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            return make_error("cannot start " + wine_ + ": " + std::strerror(spawned), win_error::kFileNotFound);
        }
        int status = 0;
        // waitpid is retried after EINTR. A child killed by a signal is an error; any exit code,
        // zero or not, is returned for the caller to interpret.
        while (::waitpid(pid, &status, 0) < 0) {
            if (errno != EINTR) return make_error("lost the Wine registry tool", win_error::kGenFailure);
        }
        if (!WIFEXITED(status)) return make_error("the Wine registry tool was stopped", win_error::kGenFailure);
        return WEXITSTATUS(status);
    }

    // /y lets the tool overwrite the empty file that mkstemps already created. A nonzero exit is
    // taken to mean the key is missing. A parse failure keeps its message but carries the
    // damaged-store code.
    Expected<std::vector<RegFileKey>> export_key(RegistryRoot root, std::u16string_view path) {
        PrefixTempFile file(prefix_);
        BRINDLE_CHECK(file.ready());
        BRINDLE_TRY(int code, run_reg({"export", tool_key(root, path), file.windows_path(), "/reg:32", "/y"}));
        if (code != 0) return not_found(root, path);
        BRINDLE_TRY(std::string bytes, file.read());
        auto keys = parse_reg_file(utf16le(bytes));
        if (!keys) return make_error(keys.error().message, registry_error::kDamaged);
        return keys;
    }

    // reg_file_bytes adds the header line and byte-order mark before the lines.
    Status import(const std::u16string& lines, RegistryRoot root, std::u16string_view path) {
        PrefixTempFile file(prefix_);
        BRINDLE_CHECK(file.ready());
        BRINDLE_CHECK(file.write(reg_file_bytes(lines)));
        return change({"import", file.windows_path(), "/reg:32"}, root, path);
    }

    // Whatever the tool's exit code, any nonzero value is reported as access denied for the named
    // key.
    Status change(const std::vector<std::string>& args, RegistryRoot root, std::u16string_view path) {
        BRINDLE_TRY(int code, run_reg(args));
        if (code != 0) {
            return make_error("Wine's registry tool could not change " + registry_key_text(root, path),
                              win_error::kAccessDenied);
        }
        return {};
    }

    std::string prefix_;
    std::string wine_;
};

}  // namespace

// "wine" is searched for in every folder before "wine64" is tried. For example, with
// "/usr/bin:bin:/opt/wine/bin" the relative "bin" is skipped, and an empty entry left by a
// trailing colon is skipped too.
std::optional<std::string> find_wine_program(std::string_view search_path) {
    for (const char* name : {"wine", "wine64"}) {
        std::string_view rest = search_path;
        while (true) {
            const size_t colon = rest.find(':');
            const std::string_view folder = rest.substr(0, colon);
            // A relative entry (empty or "." included) names a folder below
            // wherever the program was started, perhaps a download folder
            // another program can write into: only absolute folders count.
            if (folder.starts_with('/')) {
                const std::string candidate = std::string(folder) + "/" + name;
                if (is_executable_file(candidate)) return candidate;
            }
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    return std::nullopt;
}

// Performs no checks on prefix or wine; a bad prefix or program path shows up only when the first
// call runs the tool.
std::unique_ptr<Registry> make_wine_registry(std::string prefix, std::string wine) {
    return std::make_unique<WineRegistry>(std::move(prefix), std::move(wine));
}

}  // namespace brindle
