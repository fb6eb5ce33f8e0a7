// Installing files through the engine and the real install actions, with
// the native file system, next to `cp -r` of the same files followed by
// `sync`. Two cases:
//
//   large   200 files of 5 MiB (1 GiB): time and MB/s
//   small   20,000 files of 1-4 KiB in 100 folders: time and files/s
//
//   copy_bench [large|small|both] [rounds] [small files] [large files]
//
// Both cases, 3 rounds, 20,000 small files and 200 large ones by default. Every install
// flush costs a few milliseconds on a disk with a slow cache flush, so the
// full small case can take many minutes; fewer small files give the same
// files per second for the install.
//
// Durability of each side: the install flushes every file before renaming
// it into place, every folder it wrote into, and every undo record of the
// uninstaller before the change it undoes (a crash at any moment leaves an
// uninstaller that undoes what was done). `cp -r` flushes nothing; the
// `sync` after it makes everything durable at the end, so a crash before it
// ends can leave any subset of the files, truncated ones included.
//
// The package and the extracted folder are built before anything is timed.
// Each round runs both sides in turn, each into an empty folder, with the
// page cache written back before each; the medians are printed. One more
// install per case runs through a timing wrapper of the file service and
// prints where its time goes. Everything lives in a temporary folder,
// removed at the end.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "actions/copy_record.h"
#include "actions/install_actions.h"
#include "base/bytes.h"
#include "base/text.h"
#include "engine/action_manager.h"
#include "engine/package_writer.h"
#include "engine/pe_test_image.h"
#include "platform/fake/fake_dialogs.h"
#include "platform/fake/fake_self_delete.h"
#include "platform/fake/fake_shell.h"
#include "platform/native_file_system.h"
#include "presentation/mod_description_data.h"
#include "presentation/mod_description_record.h"

namespace brindle {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

[[noreturn]] void die(const std::string& what, const std::string& why) {
    std::fprintf(stderr, "copy_bench: %s: %s\n", what.c_str(), why.c_str());
    std::exit(1);
}

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// ---- A file service that counts and times what passes through it ---------

struct OpStats {
    uint64_t calls = 0;
    uint64_t bytes = 0;
    double seconds = 0;
};

struct Profile {
    std::map<std::string, OpStats> ops;

    void add(const std::string& name, double seconds, uint64_t bytes = 0) {
        OpStats& op = ops[name];
        ++op.calls;
        op.bytes += bytes;
        op.seconds += seconds;
    }
};

class TimedFile final : public File {
public:
    TimedFile(std::unique_ptr<File> inner, Profile& profile, std::string kind)
        : inner_(std::move(inner)), profile_(profile), kind_(std::move(kind)) {}

    Expected<size_t> read(std::span<uint8_t> buffer) override {
        const auto start = Clock::now();
        auto got = inner_->read(buffer);
        profile_.add(kind_ + " read", seconds_since(start), got ? *got : 0);
        return got;
    }
    Status write(std::span<const uint8_t> data) override {
        const auto start = Clock::now();
        Status done = inner_->write(data);
        profile_.add(kind_ + " write", seconds_since(start), data.size());
        return done;
    }
    Expected<uint64_t> seek(int64_t offset, SeekFrom from) override {
        const auto start = Clock::now();
        auto done = inner_->seek(offset, from);
        profile_.add(kind_ + " seek", seconds_since(start));
        return done;
    }
    Expected<uint64_t> size() override { return inner_->size(); }
    Status set_size(uint64_t size) override { return inner_->set_size(size); }
    Status flush() override {
        const auto start = Clock::now();
        Status done = inner_->flush();
        profile_.add(kind_ + " flush", seconds_since(start));
        return done;
    }
    Expected<uint64_t> copy_from(File& source, uint64_t size) override {
        auto* timed = dynamic_cast<TimedFile*>(&source);
        const auto start = Clock::now();
        auto copied = inner_->copy_from(timed ? *timed->inner_ : source, size);
        profile_.add(kind_ + " copy_from", seconds_since(start), copied ? *copied : 0);
        return copied;
    }

private:
    std::unique_ptr<File> inner_;
    Profile& profile_;
    std::string kind_;
};

class TimedFileSystem final : public FileSystem {
public:
    TimedFileSystem(FileSystem& inner, Profile& profile, std::u16string package, std::u16string uninstaller)
        : inner_(inner), profile_(profile), package_(std::move(package)), uninstaller_(std::move(uninstaller)) {}

private:
    template <class F>
    auto Time(const char* name, F&& call) {
        const auto start = Clock::now();
        auto result = call();
        profile_.add(name, seconds_since(start));
        return result;
    }

public:

    Expected<std::unique_ptr<File>> open(std::u16string_view path, FileAccess access, uint32_t share,
                                         FileDisposition disposition) override {
        const auto start = Clock::now();
        auto file = inner_.open(path, access, share, disposition);
        const std::string kind = Kind(path);
        profile_.add(kind + " open", seconds_since(start));
        if (!file) return file;
        return std::unique_ptr<File>(std::make_unique<TimedFile>(std::move(*file), profile_, kind));
    }
    Expected<uint32_t> attributes(std::u16string_view path) override {
        return Time("attributes", [&] { return inner_.attributes(path); });
    }
    Status set_attributes(std::u16string_view path, uint32_t attributes) override {
        return Time("set_attributes", [&] { return inner_.set_attributes(path, attributes); });
    }
    Status remove_file(std::u16string_view path) override {
        return Time("remove_file", [&] { return inner_.remove_file(path); });
    }
    Status rename(std::u16string_view from, std::u16string_view to, bool replace) override {
        return Time("rename", [&] { return inner_.rename(from, to, replace); });
    }
    Status create_folder(std::u16string_view path) override {
        return Time("create_folder", [&] { return inner_.create_folder(path); });
    }
    Status remove_folder(std::u16string_view path) override {
        return Time("remove_folder", [&] { return inner_.remove_folder(path); });
    }
    Expected<std::vector<FolderEntry>> list_folder(std::u16string_view path) override {
        return Time("list_folder", [&] { return inner_.list_folder(path); });
    }
    Expected<std::u16string> current_folder() override {
        return Time("current_folder", [&] { return inner_.current_folder(); });
    }
    Status set_current_folder(std::u16string_view path) override {
        return Time("set_current_folder", [&] { return inner_.set_current_folder(path); });
    }
    Status flush_folder(std::u16string_view path) override {
        return Time("flush_folder", [&] { return inner_.flush_folder(path); });
    }
    Status flush_files(std::span<const std::u16string> paths) override {
        return Time("flush_files", [&] { return inner_.flush_files(paths); });
    }
    Status flush_folders(std::span<const std::u16string> paths) override {
        return Time("flush_folders", [&] { return inner_.flush_folders(paths); });
    }

private:
    std::string Kind(std::u16string_view path) const {
        if (path == package_) return "package";
        if (path.substr(0, uninstaller_.size()) == uninstaller_) return "uninstaller";
        return "target";
    }

    FileSystem& inner_;
    Profile& profile_;
    std::u16string package_;
    std::u16string uninstaller_;
};

void print_profile(const Profile& profile, double total) {
    std::vector<std::pair<std::string, OpStats>> rows(profile.ops.begin(), profile.ops.end());
    std::sort(rows.begin(), rows.end(),
              [](const auto& a, const auto& b) { return a.second.seconds > b.second.seconds; });
    double accounted = 0;
    std::printf("    %-22s %9s %10s %9s %6s\n", "file service call", "calls", "MB", "seconds", "share");
    for (const auto& [name, op] : rows) {
        accounted += op.seconds;
        if (op.seconds < total * 0.002) continue;
        std::printf("    %-22s %9llu %10.1f %9.3f %5.1f%%\n", name.c_str(), static_cast<unsigned long long>(op.calls),
                    static_cast<double>(op.bytes) / 1e6, op.seconds, 100.0 * op.seconds / total);
    }
    std::printf("    %-22s %9s %10s %9.3f %5.1f%%\n", "outside the service", "", "", total - accounted,
                100.0 * (total - accounted) / total);
}

// ---- The files and the package --------------------------------------------

struct Case {
    const char* name;
    std::vector<std::string> files;  // relative, '/'-separated
    uint64_t bytes = 0;
};

void fill_pattern(std::vector<uint8_t>& buffer, uint64_t& state) {
    for (size_t i = 0; i + 8 <= buffer.size(); i += 8) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        std::memcpy(&buffer[i], &state, 8);
    }
}

void write_plain(const fs::path& path, const std::vector<uint8_t>& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) die("create " + path.string(), std::strerror(errno));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) die("write " + path.string(), std::strerror(errno));
        done += static_cast<size_t>(n);
    }
    ::close(fd);
}

int g_large_files = 200;

// The extracted folder: what `cp -r` copies and what the package holds.
Case make_large(const fs::path& source) {
    Case c{"large", {}, 0};
    constexpr uint64_t kSize = 5ull << 20;
    std::vector<uint8_t> buffer(kSize);
    uint64_t state = 1;
    fs::create_directories(source);
    for (int i = 0; i < g_large_files; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "data%03d.bin", i);
        fill_pattern(buffer, state);
        write_plain(source / name, buffer);
        c.files.push_back(name);
        c.bytes += kSize;
    }
    return c;
}

int g_small_files = 20000;

Case make_small(const fs::path& source) {
    Case c{"small", {}, 0};
    uint64_t state = 7;
    std::vector<uint8_t> buffer;
    const int perFolder = std::max(1, g_small_files / 100);
    for (int folder = 0; folder < 100; ++folder) {
        char folderName[32];
        std::snprintf(folderName, sizeof folderName, "d%03d", folder);
        fs::create_directories(source / folderName);
        for (int i = 0; i < perFolder; ++i) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            buffer.resize(1024 + static_cast<size_t>((state >> 33) % 3073));  // 1-4 KiB
            fill_pattern(buffer, state);
            char name[48];
            std::snprintf(name, sizeof name, "%s/f%05d.txt", folderName, folder * perFolder + i);
            write_plain(source / name, buffer);
            c.files.push_back(name);
            c.bytes += buffer.size();
        }
    }
    return c;
}

std::u16string record_path(const std::string& relative) {
    std::string path = relative;
    std::replace(path.begin(), path.end(), '/', '\\');
    return utf8_to_utf16(path);
}

// One copy record ("N1") holding every file, as the packer writes it.
void build_package(FileSystem& files, const Case& c, const fs::path& source, const fs::path& package) {
    pe_test::PeTestOptions options;
    options.resources = pe_test::package_resources(0);
    const std::vector<uint8_t> stub = pe_test::build_pe_image(options).bytes;

    ModDescriptionRecord description;
    description.mod_name = "Benchmark mod";
    description.game_id = 2;
    const std::vector<PackageEntry> header = {{{'V', 1}, [&](RecordBodyWriter& body) -> Status {
                                                    ByteWriter bytes;
                                                    BRINDLE_CHECK(description.encode(bytes));
                                                    return body.write(bytes.data());
                                                }}};
    const std::vector<PackageEntry> records = {
        {{'N', 1}, [&](RecordBodyWriter& body) -> Status {
             BRINDLE_CHECK(body.write_u32(static_cast<uint32_t>(c.files.size())));
             for (const std::string& name : c.files) {
                 const fs::path path = source / name;
                 ByteWriter head;
                 BRINDLE_CHECK(encode_copy_entry_header(
                     head, CopyEntryHeader{{record_path(name), u""}, static_cast<uint32_t>(fs::file_size(path))}));
                 BRINDLE_CHECK(body.write(head.data()));
                 BRINDLE_TRY(const uint64_t copied, body.copy_file(files, utf8_to_utf16(path.string())));
                 (void)copied;
             }
             return {};
         }}};
    auto out = files.open(utf8_to_utf16(package.string()), FileAccess::Write, kShareNone,
                          FileDisposition::CreateAlways);
    if (!out) die("create the package", out.error().message);
    auto written = write_package(**out, stub, header, records);
    if (!written) die("write the package", written.error().message);
}

// ---- The two sides ----------------------------------------------------------

// A player's install: automatic mode, originals kept, uninstaller written.
void install(FileSystem& files, const fs::path& package, const fs::path& game, bool uninstaller = true) {
    FakeDialogs dialogs;
    const std::u16string gamePath = utf8_to_utf16(game.string());
    FakeShell shell(gamePath + u"/documents", nullptr);
    FakeSelfDelete selfDelete;
    TQXActionManager manager(EngineServices{files, dialogs, shell, selfDelete});
    TQXModDescriptionData description(files);
    InstallActionSet actions(manager);
    description.SetActionManager(&manager);
    manager.SetFileName(utf8_to_utf16(package.string()));
    manager.SetAutoInstall(true);
    manager.wCurrentLanguage(u"EN");
    manager.wGamePath(gamePath);
    manager.SetUninstallFile(gamePath + u"/Uninstall mod.exe");
    manager.SetCreatingBacup(uninstaller);
    if (Status loaded = manager.LoadData(); !loaded) die("load the package", loaded.error().message);
    if (manager.Start() != RunOutcome::Completed) die("install", manager.LastError().message);
}

void shell_command(const std::string& command) {
    if (std::system(command.c_str()) != 0) die("run", command);
}

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

void check_copy(const Case& c, const fs::path& target) {
    for (const std::string& name : c.files) {
        std::error_code error;
        if (!fs::is_regular_file(target / name, error)) die("check " + target.string(), name + " is missing");
    }
}

// Empties `folder` and writes the page cache back, outside the timing.
void reset(const fs::path& folder) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    ::sync();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void run_case(FileSystem& files, const fs::path& root, Case (*make)(const fs::path&), int rounds) {
    const fs::path source = root / "extracted";
    const fs::path package = root / "mod.exe";
    const fs::path game = root / "game";
    const fs::path copy = root / "copy";

    auto start = Clock::now();
    const Case c = make(source);
    build_package(files, c, source, package);
    ::sync();
    std::printf("\n[%s] %zu files, %.1f MB; package %.1f MB, built in %.1f s (not timed)\n", c.name, c.files.size(),
                static_cast<double>(c.bytes) / 1e6, static_cast<double>(fs::file_size(package)) / 1e6,
                seconds_since(start));

    std::vector<double> ours;
    std::vector<double> theirs;
    for (int round = 0; round < rounds; ++round) {
        reset(game);
        start = Clock::now();
        install(files, package, game);
        ours.push_back(seconds_since(start));
        check_copy(c, game);

        reset(copy);
        start = Clock::now();
        shell_command("cp -r " + quoted(source) + "/. " + quoted(copy) + " && sync");
        theirs.push_back(seconds_since(start));
        check_copy(c, copy);
        std::printf("  round %d: install %.2f s, cp -r + sync %.2f s\n", round + 1, ours.back(), theirs.back());
        std::fflush(stdout);
    }
    fs::remove_all(copy);

    const double a = median(ours);
    const double b = median(theirs);
    const double n = static_cast<double>(c.files.size());
    const double mb = static_cast<double>(c.bytes) / 1e6;
    std::printf("  median of %d   install %7.2f s %8.1f MB/s %9.0f files/s\n", rounds, a, mb / a, n / a);
    std::printf("                 cp+sync %7.2f s %8.1f MB/s %9.0f files/s\n", b, mb / b, n / b);
    std::printf("  install / cp+sync throughput: %.2f\n", b / a);
    // One line for scripts: the case, its size and both medians.
    std::printf("RESULT copy_%s files=%zu bytes=%llu install_s=%.4f cp_s=%.4f\n", c.name, c.files.size(),
                static_cast<unsigned long long>(c.bytes), a, b);

    // Where the install's time goes.
    reset(game);
    Profile profile;
    TimedFileSystem timed(files, profile, utf8_to_utf16(package.string()),
                          utf8_to_utf16((game / "Uninstall mod.exe").string()));
    start = Clock::now();
    install(timed, package, game);
    const double total = seconds_since(start);
    std::printf("  profiled install: %.2f s\n", total);
    print_profile(profile, total);

    // For reference only, not a player's install: the same without the
    // uninstaller, so without its undo records and their flushes.
    reset(game);
    start = Clock::now();
    install(files, package, game, false);
    std::printf("  reference, no uninstaller: %.2f s (%.2f of cp+sync)\n", seconds_since(start),
                b / seconds_since(start));

    fs::remove_all(game);
    fs::remove_all(source);
    fs::remove(package);
}

}  // namespace
}  // namespace brindle

int main(int argc, char** argv) {
    using namespace brindle;
    const std::string which = argc > 1 ? argv[1] : "both";
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    if (argc > 3) g_small_files = std::atoi(argv[3]);
    if (argc > 4) g_large_files = std::atoi(argv[4]);
    if ((which != "large" && which != "small" && which != "both") || rounds < 1 || g_small_files < 1 ||
        g_large_files < 1) {
        std::fprintf(stderr, "usage: copy_bench [large|small|both] [rounds] [small files] [large files]\n");
        return 2;
    }
    std::string pattern = (fs::temp_directory_path() / "brindle-copy-bench.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) die("create a temporary folder", pattern);
    const fs::path root = pattern;
    const std::unique_ptr<FileSystem> files = make_native_file_system();
    std::printf("install: engine + copy action, native file system, uninstaller written\n");
    std::printf("cp+sync: cp -r of the extracted files, then sync\n");
    if (which != "small") run_case(*files, root, make_large, rounds);
    if (which != "large") run_case(*files, root, make_small, rounds);
    fs::remove_all(root);
    return 0;
}
