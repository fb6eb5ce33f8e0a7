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

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "actions/install_actions.h"
#include "base/text.h"
#include "bench_package.h"
#include "platform/native_file_system.h"

namespace brindle {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using bench::die;
using bench::fill_pattern;
using bench::write_plain;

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
    void start_flush() override { inner_->start_flush(); }
    void write_out(uint64_t offset, uint64_t length, bool wait) override {
        const auto start = Clock::now();
        inner_->write_out(offset, length, wait);
        profile_.add(kind_ + (wait ? " write_out wait" : " write_out"), seconds_since(start), length);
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
    Expected<std::unique_ptr<Folder>> open_folder(std::u16string_view path) override {
        return Time("open_folder", [&] { return inner_.open_folder(path); });
    }
    void confine(std::u16string_view folder) override { inner_.confine(folder); }
    void release(std::u16string_view folder) override { inner_.release(folder); }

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

// ---- The two sides ----------------------------------------------------------

// A player's install: automatic mode, originals kept, uninstaller written.
void install(FileSystem& files, const fs::path& package, const fs::path& game, bool uninstaller = true) {
    bench::BenchInstall run(files, game);
    InstallActionSet actions(run.Manager());
    run.Install(package, uninstaller ? game / "Uninstall mod.exe" : fs::path());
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
    bench::write_bench_package(files, package, "Benchmark mod", {bench::copy_record_of(files, source, c.files)});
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
    bench::set_program_name("copy_bench");
    const fs::path root = bench::make_scratch_folder("brindle-copy-bench");
    const std::unique_ptr<FileSystem> files = make_native_file_system();
    std::printf("install: engine + copy action, native file system, uninstaller written\n");
    std::printf("cp+sync: cp -r of the extracted files, then sync\n");
    if (which != "small") run_case(*files, root, make_large, rounds);
    if (which != "large") run_case(*files, root, make_small, rounds);
    fs::remove_all(root);
    return 0;
}
