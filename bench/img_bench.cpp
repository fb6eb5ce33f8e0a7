// Installing models into a large IMG archive in place, next to the obvious
// peer: rebuilding the whole archive with the new models in it.
//
//   img_bench [ENTRIES [MiB]]     (default: 16000 entries, 1024 MiB)
//
// A synthetic game folder (the fixture maker's) gets an archive of ENTRIES
// entries and about MiB of invented data. Then, in the same run:
//  - the engine installs 10 models of 100 KB to 2 MB (five replace
//    entries, five are new) through the real archive action, writing an
//    uninstaller, every write flushed as an installation does;
//  - the rebuild reads every entry of the archive, writes a new archive
//    holding them and the 10 models, and flushes it.
// Both sides end durable on disk; each is timed three times (an uninstall
// in between), and the best time counts. The engine's uninstall is timed
// as well.
// Last, the cost of a name lookup against the number of entries.
//
// Everything is written to a temporary folder, removed at the end.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "actions/archive_record.h"
#include "actions/img_archive.h"
#include "actions/install_actions.h"
#include "base/bytes.h"
#include "base/text.h"
#include "brindle-fixture/game_fixture.h"
#include "bench_package.h"
#include "platform/native_file_system.h"

namespace brindle {
namespace {

namespace fs = std::filesystem;

constexpr size_t kChunk = 1 << 20;
constexpr int kModels = 10;

using bench::die;

template <class F>
double seconds(F&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Model {
    std::string name;
    std::string data;
};

// Five replace existing entries, five are new; 100 KB to 2 MB each.
std::vector<Model> models(uint32_t entries) {
    std::vector<Model> out;
    for (int i = 0; i < kModels; ++i) {
        const size_t size = 100 * 1000 + static_cast<size_t>(i) * (1900 * 1000) / (kModels - 1);
        const std::string name = i < kModels / 2 ? fixture::invented_name(static_cast<uint32_t>(
                                                       (static_cast<uint64_t>(entries) * (2 * i + 1)) / kModels))
                                                 : "benchmod" + std::to_string(i) + ".dff";
        out.push_back({name, fixture::invented_bytes(1000 + static_cast<uint64_t>(i), size)});
    }
    return out;
}

void write_package(FileSystem& files, const fs::path& path, const std::vector<Model>& mods) {
    const PackageEntry record = {{'N', 3}, [&](RecordBodyWriter& body) -> Status {
                                     ByteWriter bytes;
                                     bytes.u32(static_cast<uint32_t>(mods.size()));
                                     for (const Model& m : mods) {
                                         BRINDLE_CHECK(encode_archive_entry_header(
                                             bytes, {u"models\\gta3.img", utf8_to_utf16(m.name), u"",
                                                     static_cast<uint32_t>(m.data.size())}));
                                         bytes.bytes({reinterpret_cast<const uint8_t*>(m.data.data()), m.data.size()});
                                     }
                                     return body.write(bytes.data());
                                 }};
    bench::write_bench_package(files, path, "Archive benchmark mod", {record});
}

// An install, or with no `uninstaller` an uninstall.
void run(FileSystem& files, const fs::path& package, const fs::path& game, const fs::path& uninstaller) {
    bench::BenchInstall install(files, game);
    InstallActionSet actions(install.Manager());
    install.Install(package, uninstaller);
}

Status read_exactly(File& file, std::span<uint8_t> out) {
    for (size_t filled = 0; filled < out.size();) {
        BRINDLE_TRY(const size_t n, file.read(out.subspan(filled)));
        if (n == 0) return make_error("short read");
        filled += n;
    }
    return {};
}

// The peer: every entry read and written again into a new archive, with
// the models replacing or joining them, then flushed.
void rebuild(FileSystem& files, const std::u16string& from, const std::u16string& to, const std::vector<Model>& mods) {
    auto opened = ImgArchive::OpenForReading(files, from);
    if (!opened) die("open the archive", opened.error());
    ImgArchive& old = **opened;
    struct Item {
        std::string name;
        int model = -1;  // index into mods, or -1 for the old entry
        size_t entry = 0;
        uint64_t sectors = 0;
    };
    std::vector<Item> items;
    for (size_t i = 0; i < old.Entries().size(); ++i) {
        items.push_back({old.Entries()[i].Name, -1, i, old.Entries()[i].Size});
    }
    for (int m = 0; m < static_cast<int>(mods.size()); ++m) {
        const uint64_t sectors = img::sectors_for(mods[m].data.size());
        auto same = std::find_if(items.begin(), items.end(), [&](const Item& it) { return it.name == mods[m].name; });
        if (same != items.end()) {
            same->model = m;
            same->sectors = sectors;
        } else {
            items.push_back({mods[m].name, m, 0, sectors});
        }
    }
    auto out = files.open(to, FileAccess::Write, kShareNone, FileDisposition::CreateAlways);
    if (!out) die("create the rebuilt archive", out.error());
    const uint64_t first = img::sectors_for(img::directory_end(items.size()));
    std::vector<uint8_t> directory(img::sector_bytes(first), 0);
    store_u32(directory.data(), img::kMagicVer2);
    store_u32(directory.data() + 4, static_cast<uint32_t>(items.size()));
    uint64_t at = first;
    for (size_t i = 0; i < items.size(); ++i) {
        auto bytes = encode_img_entry({static_cast<uint32_t>(at), static_cast<uint32_t>(items[i].sectors),
                                       items[i].name, true});
        if (!bytes) die("encode an entry", bytes.error());
        std::copy(bytes->begin(), bytes->end(), directory.begin() + static_cast<ptrdiff_t>(img::entry_position(i)));
        at += items[i].sectors;
    }
    if (auto w = (*out)->write(directory); !w) die("write the directory", w.error());
    std::vector<uint8_t> buffer(kChunk);
    for (const Item& item : items) {
        if (item.model >= 0) {
            std::vector<uint8_t> data(mods[item.model].data.begin(), mods[item.model].data.end());
            data.resize(img::sector_bytes(item.sectors), 0);
            if (auto w = (*out)->write(data); !w) die("write a model", w.error());
            continue;
        }
        auto in = old.SeekEntryData(item.entry);
        if (!in) die("read an entry", in.error());
        for (uint64_t left = img::sector_bytes(item.sectors); left > 0;) {
            const size_t n = static_cast<size_t>(std::min<uint64_t>(left, buffer.size()));
            if (auto r = read_exactly(**in, std::span(buffer).first(n)); !r) die("read an entry", r.error());
            if (auto w = (*out)->write(std::span(buffer).first(n)); !w) die("write an entry", w.error());
            left -= n;
        }
    }
    if (auto flushed = (*out)->flush(); !flushed) die("flush the rebuilt archive", flushed.error());
}

void lookups(FileSystem& files, const fs::path& root) {
    std::printf("\nname lookup (first match without case, a name that is missing: the whole directory)\n");
    std::printf("%8s %12s %14s\n", "entries", "open (ms)", "lookup (us)");
    for (const uint32_t entries : {1000u, 4000u, 16000u, 64000u}) {
        const std::u16string path = utf8_to_utf16((root / ("lookup" + std::to_string(entries) + ".img")).string());
        fixture::GameFolderOptions options;
        options.entries = entries;
        if (auto written = fixture::write_game_archive(files, path, options); !written) die("write", written.error());
        std::unique_ptr<ImgArchive> archive;
        const double open = seconds([&] {
            auto opened = ImgArchive::OpenForEditing(files, path);
            if (!opened) die("open", opened.error());
            archive = std::move(*opened);
        });
        constexpr int kRounds = 200;
        size_t found = 0;
        const double look = seconds([&] {
            for (int i = 0; i < kRounds; ++i) found += archive->FindIgnoreCase("NOSUCHNAME.DFF").has_value();
        });
        std::printf("%8u %12.2f %14.1f%s\n", entries, open * 1e3, look / kRounds * 1e6, found ? " ?" : "");
        archive.reset();
        fs::remove(root / ("lookup" + std::to_string(entries) + ".img"));
    }
}

}  // namespace
}  // namespace brindle

int main(int argc, char** argv) {
    using namespace brindle;
    const uint32_t entries = argc > 1 ? static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 16000;
    const uint64_t mib = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1024;
    if (entries == 0 || mib == 0) {
        std::fprintf(stderr, "usage: img_bench [ENTRIES [MiB]]\n");
        return 2;
    }
    bench::set_program_name("img_bench");
    const fs::path root = bench::make_scratch_folder("brindle-img-bench");
    const fs::path game = root / "game";
    const std::unique_ptr<FileSystem> files = make_native_file_system();

    fixture::GameFolderOptions options;
    options.entries = entries;
    options.archive_bytes = mib << 20;
    const double made = seconds([&] {
        if (auto made = fixture::make_game_folder(*files, utf8_to_utf16(game.string()), options); !made) {
            die("make the game folder", made.error());
        }
    });
    const fs::path archive = game / "models" / "gta3.img";
    std::printf("archive: %u entries, %.1f MB (written in %.1f s)\n", entries,
                static_cast<double>(fs::file_size(archive)) / 1e6, made);

    const std::vector<Model> mods = models(entries);
    uint64_t modBytes = 0;
    for (const Model& m : mods) modBytes += m.data.size();
    const fs::path package = root / "mod.exe";
    write_package(*files, package, mods);
    std::printf("package: %d models, %.1f MB\n\n", kModels, static_cast<double>(modBytes) / 1e6);

    const fs::path uninstaller = game / "Tessaly" / "Uninstall mod.exe";
    fs::create_directories(game / "Tessaly");
    // The best of three rounds of each; an uninstall puts the archive's
    // content back between rounds.
    double rebuilt = 0;
    double installed = 0;
    double uninstalled = 0;
    for (int round = 0; round < 3; ++round) {
        ::sync();
        const double r = seconds([&] {
            rebuild(*files, utf8_to_utf16(archive.string()), utf8_to_utf16((root / "rebuilt.img").string()), mods);
        });
        fs::remove(root / "rebuilt.img");
        ::sync();
        const double i = seconds([&] { run(*files, package, game, uninstaller); });
        const double u = seconds([&] { run(*files, uninstaller, game, {}); });
        fs::remove(game / "Tessaly" / "Uninstall mod.exe");
        if (round == 0 || r < rebuilt) rebuilt = r;
        if (round == 0 || i < installed) installed = i;
        if (round == 0 || u < uninstalled) uninstalled = u;
    }

    std::printf("%-34s %9.3f s\n", "install 10 models in place", installed);
    std::printf("%-34s %9.3f s\n", "uninstall them again", uninstalled);
    std::printf("%-34s %9.3f s\n", "rebuild the archive (read, write)", rebuilt);
    std::printf("rebuild / install: %.1fx faster in place (target: 50x)\n", rebuilt / installed);
    // One line for scripts.
    std::printf("RESULT img entries=%u install_s=%.4f uninstall_s=%.4f rebuild_s=%.4f\n", entries, installed,
                uninstalled, rebuilt);

    fs::remove(root / "rebuilt.img");
    lookups(*files, root);
    fs::remove_all(root);
    return 0;
}
