// Installing a package with a large payload (1 GiB by default) through the
// engine and the native file system, next to a plain copy of the same bytes
// as the baseline. Prints the time, the throughput and the peak resident
// memory of each (the faster of two runs); the engine streams the payload, so its peak must stay
// far below the payload's size (the goal is under 64 MB).
//
//   install_bench [MiB]
//
// Everything is written to a temporary folder, which is removed at the end.
// Record bodies are streamed by a bench-local install action "N90":
//
//   count  uint32
//   then per entry: path length (uint32), path (UTF-8, relative to the
//                   game folder), size (uint64), the file's bytes

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/text.h"
#include "bench_package.h"
#include "engine/action.h"
#include "engine/action_manager.h"
#include "platform/native_file_system.h"

namespace brindle {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kStreamAction = 90;
constexpr size_t kChunk = 1 << 20;

// ---- Memory and time ------------------------------------------------------

// The peak resident set since the last reset, in KiB (VmHWM).
long peak_rss_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

// Starts a new peak at the present resident set, so that each phase is
// measured on its own. False when the kernel does not allow it.
bool reset_peak_rss() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return clear.good();
}

struct Phase {
    double seconds = 0;
    long peak_kib = 0;
};

template <class F>
Phase measure(F&& work) {
    const bool reset = reset_peak_rss();
    const auto start = std::chrono::steady_clock::now();
    work();
    Phase phase;
    phase.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    phase.peak_kib = peak_rss_kib();
    if (!reset) std::fprintf(stderr, "install_bench: peak memory could not be reset; figures are process-wide\n");
    return phase;
}

using bench::die;

// ---- The bench action ------------------------------------------------------

class StreamAction final : public TQXAction {
public:
    explicit StreamAction(FileSystem& files) : TQXAction(files, u"N90") { GetLinks(); }

    Status InstallMod() override {
        PackageReader& package = ActionManager()->PackageHandle();
        BRINDLE_TRY(const uint32_t count, package.ReadU32("entry count"));
        std::vector<uint8_t> buffer(BufferSize());
        for (uint32_t i = 0; i < count; ++i) {
            BRINDLE_TRY(const uint32_t length, package.ReadU32("path length"));
            BRINDLE_CHECK(package.CheckCount(length, 1, "path"));
            std::string path(length, '\0');
            BRINDLE_CHECK(package.Read({reinterpret_cast<uint8_t*>(path.data()), path.size()}, "path"));
            BRINDLE_TRY(const uint32_t low, package.ReadU32("size"));
            BRINDLE_TRY(const uint32_t high, package.ReadU32("size"));
            const uint64_t size = uint64_t{low} | (uint64_t{high} << 32);
            BRINDLE_CHECK(package.CheckCount(size, 1, "file"));

            BRINDLE_TRY(const std::u16string target, ActionManager()->ResolvePackagePath(u"", utf8_to_utf16(path)));
            BRINDLE_TRY(auto out, Files().open(target, FileAccess::Write, kShareNone, FileDisposition::CreateAlways));
            for (uint64_t left = size; left > 0;) {
                const size_t part = static_cast<size_t>(std::min<uint64_t>(left, buffer.size()));
                const std::span<uint8_t> chunk(buffer.data(), part);
                BRINDLE_CHECK(package.Read(chunk, "file"));
                BRINDLE_CHECK(out->write(chunk));
                left -= part;
            }
        }
        return {};
    }
};

// ---- The package -----------------------------------------------------------

void build_package(FileSystem& files, const fs::path& path, uint64_t payload) {
    const PackageEntry record = {{'N', kStreamAction}, [&](RecordBodyWriter& body) -> Status {
                                     const std::string name = "payload.bin";
                                     BRINDLE_CHECK(body.write_u32(1));
                                     BRINDLE_CHECK(body.write_u32(static_cast<uint32_t>(name.size())));
                                     BRINDLE_CHECK(
                                         body.write({reinterpret_cast<const uint8_t*>(name.data()), name.size()}));
                                     BRINDLE_CHECK(body.write_u32(static_cast<uint32_t>(payload)));
                                     BRINDLE_CHECK(body.write_u32(static_cast<uint32_t>(payload >> 32)));
                                     std::vector<uint8_t> chunk(kChunk);
                                     uint64_t state = 1;
                                     for (uint64_t left = payload; left > 0;) {
                                         bench::fill_pattern(chunk, state);
                                         const size_t part = static_cast<size_t>(std::min<uint64_t>(left, chunk.size()));
                                         BRINDLE_CHECK(body.write({chunk.data(), part}));
                                         left -= part;
                                     }
                                     return {};
                                 }};
    bench::write_bench_package(files, path, "Benchmark mod", {record});
}

// ---- The two runs ------------------------------------------------------------

void install(FileSystem& files, const fs::path& package, const fs::path& game) {
    bench::BenchInstall run(files, game);
    StreamAction stream(files);
    stream.SetActionManager(&run.Manager());
    run.Install(package, game / "Uninstall mod.exe");
}

void plain_copy(const fs::path& from, const fs::path& to) {
    const int in = ::open(from.c_str(), O_RDONLY);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) die("open for the plain copy", make_error(from.string()));
    std::vector<uint8_t> buffer(kChunk);
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0) die("read for the plain copy", make_error(from.string()));
        if (got == 0) break;
        if (::write(out, buffer.data(), static_cast<size_t>(got)) != got) {
            die("write for the plain copy", make_error(to.string()));
        }
    }
    ::close(in);
    ::close(out);
}

void report(const char* name, const Phase& phase, uint64_t bytes) {
    const double mb = static_cast<double>(bytes) / 1e6;
    std::printf("%-18s %8.2f s %9.1f MB/s   peak RSS %7.1f MB\n", name, phase.seconds, mb / phase.seconds,
                static_cast<double>(phase.peak_kib) / 1024.0);
}

}  // namespace
}  // namespace brindle

int main(int argc, char** argv) {
    using namespace brindle;
    const uint64_t mib = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1024;
    if (mib == 0) {
        std::fprintf(stderr, "usage: install_bench [MiB]\n");
        return 2;
    }
    const uint64_t payload = mib << 20;

    bench::set_program_name("install_bench");
    const fs::path root = bench::make_scratch_folder("brindle-bench");
    const fs::path game = root / "game";
    fs::create_directories(game);
    const fs::path package = root / "mod.exe";
    const std::unique_ptr<FileSystem> files = make_native_file_system();

    const Phase built = measure([&] { build_package(*files, package, payload); });
    const uint64_t package_size = fs::file_size(package);
    std::printf("package: %llu MiB payload, %llu bytes\n", static_cast<unsigned long long>(mib),
                static_cast<unsigned long long>(package_size));
    report("build package", built, package_size);

    // Each run twice, alternating, with the page cache written back before
    // each, and the faster of the two kept: the first writes of a large
    // file compete with the writeback of the package just built.
    Phase installed;
    Phase copied;
    for (int round = 0; round < 2; ++round) {
        ::sync();
        const Phase copy = measure([&] { plain_copy(package, root / "copy.bin"); });
        fs::remove(root / "copy.bin");
        ::sync();
        const Phase run =
            measure([&] { install(*files, package, game); });
        if (fs::file_size(game / "payload.bin") != payload) die("check the install", make_error("wrong size"));
        fs::remove(game / "payload.bin");
        fs::remove(game / "Uninstall mod.exe");
        if (round == 0 || run.seconds < installed.seconds) installed = run;
        if (round == 0 || copy.seconds < copied.seconds) copied = copy;
    }
    report("install (engine)", installed, payload);
    report("plain copy", copied, package_size);
    const double engine_rate = static_cast<double>(payload) / installed.seconds;
    const double copy_rate = static_cast<double>(package_size) / copied.seconds;
    std::printf("engine / copy throughput: %.2f\n", engine_rate / copy_rate);
    // One line for scripts.
    std::printf("RESULT install payload_bytes=%llu install_s=%.4f copy_s=%.4f peak_rss_kib=%ld\n",
                static_cast<unsigned long long>(payload), installed.seconds, copied.seconds, installed.peak_kib);

    fs::remove_all(root);
    return installed.peak_kib < 64 * 1024 ? 0 : 1;
}
