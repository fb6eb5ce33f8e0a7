#pragma once
// A synthetic San Andreas game folder for tests, demos and benchmarks:
//
//   gta_sa.exe          a small dummy program file (the folder test looks
//                       for its name only)
//   models\gta3.img     a VER2 archive of invented entries
//   data\handling.cfg   invented handling lines
//   data\gta.dat        invented data-file lines
//
// Everything is derived from a seed, so the same options give the same
// bytes on every system. Large archives are written entry by entry, never
// held in memory.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"
#include "platform/file_system.h"

namespace brindle::fixture {

struct GameFolderOptions {
    uint32_t entries = 50;
    // The archive's approximate size in bytes; 0 gives every entry 1 to 4
    // sectors.
    uint64_t archive_bytes = 0;
    uint64_t seed = 1;
};

// One entry of an archive built in code: packed after the directory, in
// order, each padded to whole sectors.
struct ImgItem {
    std::string name;  // code page 1252 bytes, at most 23
    std::string data;
};

// The bytes of a VER2 archive holding `items`, with room in the directory
// for `spare` more entries before the first data sector.
std::vector<uint8_t> img_bytes(const std::vector<ImgItem>& items, uint32_t spare = 0);

// The name of invented entry `index` (unique per index, at most 23 bytes).
std::string invented_name(uint32_t index);
// Invented bytes: the same for the same seed and size.
std::string invented_bytes(uint64_t seed, size_t size);

// Writes models\gta3.img of the options below `folder` (which must exist).
Status write_game_archive(FileSystem& files, std::u16string_view path, const GameFolderOptions& options);
// Creates `folder` (and its parents) and everything listed above.
Status make_game_folder(FileSystem& files, std::u16string_view folder, const GameFolderOptions& options);

}  // namespace brindle::fixture
