/*
 * Generates a fake San Andreas game folder whose every byte follows from GameFolderOptions. A
 * SplitMix64 generator drives all invented content; each stream starts from the seed, some after
 * an XOR with a constant so they differ. write_game_archive first sizes every entry in sectors and
 * writes the whole directory, with start sectors as a running sum. It then streams the entries'
 * bytes in the same order, so directory and data stay in step. img_bytes builds a small archive
 * from given items in memory, and make_game_folder creates the folders and writes the four files.
 */
#include "brindle-fixture/game_fixture.h"

#include <algorithm>
#include <cstdio>

#include "actions/img_directory.h"
#include "base/bytes.h"
#include "base/path.h"
#include "platform/file_util.h"

namespace brindle::fixture {

namespace {

constexpr size_t kWriteChunk = 1 << 20;

// SplitMix64: small, fast and the same everywhere.
uint64_t next_random(uint64_t& state) {
    // Each call advances state by a fixed step and mixes the result, so one starting state always
    // yields the same sequence.
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Each 64-bit word gives 8 bytes, lowest first. The rest of a word that does not fit is dropped,
// so filling 3 bytes and then 5 differs from filling 8 at once.
void fill_invented(uint64_t& state, std::span<uint8_t> out) {
    size_t i = 0;
    while (i < out.size()) {
        uint64_t word = next_random(state);
        for (int b = 0; b < 8 && i < out.size(); ++b, ++i) {
            out[i] = static_cast<uint8_t>(word);
            word >>= 8;
        }
    }
}

Status write_text(FileSystem& files, std::u16string_view path, std::string_view text) {
    // CreateAlways replaces any file already there; the flush result is the function's result.
    BRINDLE_TRY(auto file, files.open(path, FileAccess::Write, kShareNone, FileDisposition::CreateAlways));
    BRINDLE_CHECK(file->write(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())));
    return file->flush();
}

std::string handling_text(uint64_t seed) {
    static constexpr const char* kVehicles[] = {"LANDSTAL", "BRAVURA", "BUFFALO", "LINERUN", "PEREN",
                                                "SENTINEL", "DUMPER",  "FIRETRUK", "TRASH", "STRETCH"};
    // The XOR keeps this stream apart from the archive's, which starts from the seed itself.
    uint64_t state = seed ^ 0x68616E646Cull;
    std::string text = "; invented handling lines for tests\r\n";
    for (const char* vehicle : kVehicles) {
        char line[160];
        // Each line takes nine draws. The first number falls in 1000 to 4999, the second in 2000
        // to 10999 and the third in 1 to 5, and the %d.%u field reads 0.x or -1.x; a line stays
        // well under 160 bytes.
        std::snprintf(line, sizeof line, "%s %u.0 %u.0 %u.0 0.0 0.0 %d.%u 75 0.%u 0.%u 0.5 5 %u.0 %u.0 25.0 4 R P\r\n",
                      vehicle, 1000 + static_cast<unsigned>(next_random(state) % 4000),
                      2000 + static_cast<unsigned>(next_random(state) % 9000),
                      1 + static_cast<unsigned>(next_random(state) % 5),
                      -static_cast<int>(next_random(state) % 2), static_cast<unsigned>(next_random(state) % 10),
                      static_cast<unsigned>(next_random(state) % 100), static_cast<unsigned>(next_random(state) % 100),
                      120 + static_cast<unsigned>(next_random(state) % 100),
                      10 + static_cast<unsigned>(next_random(state) % 20));
        text += line;
    }
    return text;
}

// Fixed text, the same for every seed.
std::string gta_dat_text() {
    return "# invented data file list for tests\r\n"
           "IMG DATA\\PATHS\\CARREC.IMG\r\n"
           "IDE DATA\\MAPS\\GENERIC\\VEGEPART.IDE\r\n"
           "IDE DATA\\MAPS\\GENERIC\\BARRIERS.IDE\r\n"
           "IPL DATA\\MAPS\\PAths.ipl\r\n"
           "COLFILE 0 MODELS\\COLL\\WEAPONS.COL\r\n"
           "SPLASH loadsc0\r\n";
}

// Per-entry sizes in sectors: deterministic, summing to about `bytes`.
std::vector<uint32_t> entry_sectors(const GameFolderOptions& options) {
    // The mean is archive_bytes / sector size / entries, at least 1, and each entry gets mean / 2
    // plus a draw in 0..mean. For a mean of 10 that is 5 to 15 sectors. Zero entries give an empty
    // list.
    uint64_t state = options.seed ^ 0x73697A6573ull;
    std::vector<uint32_t> sectors(options.entries);
    const uint64_t mean = options.entries == 0 || options.archive_bytes == 0
                              ? 0
                              : std::max<uint64_t>(1, options.archive_bytes / img::kSector / options.entries);
    for (uint32_t& s : sectors) {
        // Between half and one and a half of the mean, or 1 to 4 sectors.
        s = mean == 0 ? static_cast<uint32_t>(1 + next_random(state) % 4)
                      : static_cast<uint32_t>(std::max<uint64_t>(1, mean / 2 + next_random(state) % (mean + 1)));
    }
    return sectors;
}

}  // namespace

// The directory has room for items plus spare entries, rounded up to whole sectors, but the
// header's count is items.size() only. Each item starts at the running sector `at`. Its data is
// appended and the buffer zero-padded to the next sector boundary, so the next item starts where
// its directory entry says.
std::vector<uint8_t> img_bytes(const std::vector<ImgItem>& items, uint32_t spare) {
    const uint64_t first = img::sectors_for(img::directory_end(items.size() + spare));
    std::vector<uint8_t> out(img::sector_bytes(first), 0);
    store_u32(out.data(), img::kMagicVer2);
    store_u32(out.data() + 4, static_cast<uint32_t>(items.size()));
    uint64_t at = first;
    for (size_t i = 0; i < items.size(); ++i) {
        const uint64_t sectors = img::sectors_for(items[i].data.size());
        ImgEntry entry{static_cast<uint32_t>(at), static_cast<uint32_t>(sectors), items[i].name, true};
        const auto bytes = encode_img_entry(entry);
        if (bytes) std::copy(bytes->begin(), bytes->end(), out.begin() + static_cast<ptrdiff_t>(img::entry_position(i)));
        out.insert(out.end(), items[i].data.begin(), items[i].data.end());
        out.resize(img::sector_bytes(at + sectors), 0);
        at += sectors;
    }
    return out;
}

// A five-digit index plus an extension cycling with index % 6, so index 7 gives "model00007.txd".
std::string invented_name(uint32_t index) {
    static constexpr const char* kKinds[] = {".dff", ".txd", ".dff", ".col", ".ifp", ".ipl"};
    char name[32];
    std::snprintf(name, sizeof name, "model%05u%s", index, kKinds[index % 6]);
    return name;
}

// Runs its own generator from the seed, independent of every other stream.
std::string invented_bytes(uint64_t seed, size_t size) {
    std::string out(size, '\0');
    uint64_t state = seed;
    fill_invented(state, std::span(reinterpret_cast<uint8_t*>(out.data()), out.size()));
    return out;
}

Status write_game_archive(FileSystem& files, std::u16string_view path, const GameFolderOptions& options) {
    const std::vector<uint32_t> sectors = entry_sectors(options);
    const uint64_t first = img::sectors_for(img::directory_end(sectors.size()));
    BRINDLE_TRY(auto file, files.open(path, FileAccess::Write, kShareNone, FileDisposition::CreateAlways));

    // The whole directory is built in memory before any data is written. `at` starts at the first
    // sector after it and grows by each entry's sectors.
    std::vector<uint8_t> directory(img::sector_bytes(first), 0);
    store_u32(directory.data(), img::kMagicVer2);
    store_u32(directory.data() + 4, static_cast<uint32_t>(sectors.size()));
    uint64_t at = first;
    for (size_t i = 0; i < sectors.size(); ++i) {
        // A failing encode ends the write with its error.
        BRINDLE_TRY(const auto bytes,
                    encode_img_entry({static_cast<uint32_t>(at), sectors[i], invented_name(static_cast<uint32_t>(i)), true}));
        std::copy(bytes.begin(), bytes.end(), directory.begin() + static_cast<ptrdiff_t>(img::entry_position(i)));
        at += sectors[i];
    }
    BRINDLE_CHECK(file->write(directory));

    std::vector<uint8_t> chunk;
    // One generator runs through all entries in order. Every chunk but an entry's last is 1 MiB, a
    // multiple of 8, so the bytes match filling each entry in a single call.
    uint64_t state = options.seed;
    for (const uint32_t count : sectors) {
        const uint64_t total = img::sector_bytes(count);
        for (uint64_t done = 0; done < total;) {
            const size_t n = static_cast<size_t>(std::min<uint64_t>(kWriteChunk, total - done));
            chunk.resize(n);
            fill_invented(state, chunk);
            BRINDLE_CHECK(file->write(chunk));
            done += n;
        }
    }
    return file->flush();
}

Status make_game_folder(FileSystem& files, std::u16string_view folder, const GameFolderOptions& options) {
    const std::u16string root(path_without_trailing_separator(folder));
    // The folders are made before the files inside them; create_folders also makes missing parents
    // of the root.
    BRINDLE_CHECK(create_folders(files, path_join(root, u"models")));
    BRINDLE_CHECK(create_folders(files, path_join(root, u"data")));
    BRINDLE_CHECK(write_text(files, path_join(root, u"gta_sa.exe"), "MZ invented game program for tests\r\n"));
    BRINDLE_CHECK(write_game_archive(files, path_join(root, u"models\\gta3.img"), options));
    BRINDLE_CHECK(write_text(files, path_join(root, u"data\\handling.cfg"), handling_text(options.seed)));
    return write_text(files, path_join(root, u"data\\gta.dat"), gta_dat_text());
}

}  // namespace brindle::fixture
