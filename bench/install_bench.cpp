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

#include "base/bytes.h"
#include "base/text.h"
#include "engine/action.h"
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

[[noreturn]] void die(const std::string& what, const Error& error) {
    std::fprintf(stderr, "install_bench: %s: %s\n", what.c_str(), error.message.c_str());
    std::exit(1);
}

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

// Deterministic bytes that do not compress to nothing.
void fill_pattern(std::vector<uint8_t>& buffer, uint64_t& state) {
    for (size_t i = 0; i + 8 <= buffer.size(); i += 8) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        for (int b = 0; b < 8; ++b) buffer[i + b] = static_cast<uint8_t>(state >> (8 * b));
    }
}

void build_package(FileSystem& files, const std::u16string& path, uint64_t payload) {
    pe_test::PeTestOptions options;
    options.resources = pe_test::package_resources(0);
    const std::vector<uint8_t> stub = pe_test::build_pe_image(options).bytes;

    ModDescriptionRecord description;
    description.mod_name = "Benchmark mod";
    description.game_id = 2;
    const std::vector<PackageEntry> header = {
        {{'V', 1}, [&](RecordBodyWriter& body) -> Status {
             ByteWriter bytes;
             BRINDLE_CHECK(description.encode(bytes));
             return body.write(bytes.data());
         }}};
    const std::vector<PackageEntry> records = {
        {{'N', kStreamAction}, [&](RecordBodyWriter& body) -> Status {
             const std::string name = "payload.bin";
             BRINDLE_CHECK(body.write_u32(1));
             BRINDLE_CHECK(body.write_u32(static_cast<uint32_t>(name.size())));
             BRINDLE_CHECK(body.write({reinterpret_cast<const uint8_t*>(name.data()), name.size()}));
             BRINDLE_CHECK(body.write_u32(static_cast<uint32_t>(payload)));
             BRINDLE_CHECK(body.write_u32(static_cast<uint32_t>(payload >> 32)));
             std::vector<uint8_t> chunk(kChunk);
             uint64_t state = 1;
             for (uint64_t left = payload; left > 0;) {
                 fill_pattern(chunk, state);
                 const size_t part = static_cast<size_t>(std::min<uint64_t>(left, chunk.size()));
                 BRINDLE_CHECK(body.write({chunk.data(), part}));
                 left -= part;
             }
             return {};
         }}};
    auto out = files.open(path, FileAccess::Write, kShareNone, FileDisposition::CreateAlways);
    if (!out) die("create the package", out.error());
    auto written = write_package(**out, stub, header, records);
    if (!written) die("write the package", written.error());
}

// ---- The two runs ------------------------------------------------------------

void install(FileSystem& files, const std::u16string& package, const std::u16string& game) {
    FakeDialogs dialogs;
    FakeShell shell(game + u"/documents", nullptr);
    FakeSelfDelete selfDelete;
    TQXActionManager manager(EngineServices{files, dialogs, shell, selfDelete});
    TQXModDescriptionData description(files);
    StreamAction stream(files);
    description.SetActionManager(&manager);
    stream.SetActionManager(&manager);
    manager.SetFileName(package);
    manager.SetAutoInstall(true);
    manager.wCurrentLanguage(u"EN");
    manager.wGamePath(game);
    manager.SetUninstallFile(game + u"/Uninstall mod.exe");
    manager.SetCreatingBacup(true);
    if (Status loaded = manager.LoadData(); !loaded) die("load the package", loaded.error());
    if (manager.Start() != RunOutcome::Completed) die("install", manager.LastError());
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

    std::string pattern = (fs::temp_directory_path() / "brindle-bench.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) die("create a temporary folder", make_error(pattern));
    const fs::path root = pattern;
    const fs::path game = root / "game";
    fs::create_directories(game);
    const fs::path package = root / "mod.exe";
    const std::unique_ptr<FileSystem> files = make_native_file_system();

    const Phase built = measure([&] { build_package(*files, utf8_to_utf16(package.string()), payload); });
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
            measure([&] { install(*files, utf8_to_utf16(package.string()), utf8_to_utf16(game.string())); });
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
