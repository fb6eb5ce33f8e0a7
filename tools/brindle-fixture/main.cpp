// brindle-fixture: writes a synthetic San Andreas game folder (see
// game_fixture.h) for tests, demos and benchmarks.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/text.h"
#include "brindle-fixture/game_fixture.h"
#include "platform/native_file_system.h"

namespace {

// Printed for --help and after every usage error.
constexpr const char* kUsage =
    "Usage: brindle-fixture [--entries N] [--size BYTES] [--seed N] FOLDER\n"
    "\n"
    "Writes a synthetic GTA San Andreas game folder into FOLDER: a dummy\n"
    "gta_sa.exe, models\\gta3.img (a VER2 archive of invented entries),\n"
    "data\\handling.cfg and data\\gta.dat. The same options give the same bytes.\n"
    "\n"
    "  --entries N    entries in the archive (default 50)\n"
    "  --size BYTES   approximate archive size; K, M and G suffixes count\n"
    "                 1024s (default: 1 to 4 sectors per entry)\n"
    "  --seed N       seed of the invented content (default 1)\n"
    "  --help         this text\n";

// Accepts only decimal digits with an optional K, M or G suffix, scaled by powers of 1024: "4M"
// gives 4 x 1048576 = 4194304. A bare suffix, signs, spaces and fractions are refused. Before each
// digit the value must be small enough that value * 10 + 9 cannot overflow, and the scaled result
// gets the same check.
bool parse_number(std::string_view text, uint64_t& out) {
    if (text.empty()) return false;
    uint64_t scale = 1;
    const char last = text.back();
    if (last == 'K' || last == 'k') scale = 1ull << 10;
    if (last == 'M' || last == 'm') scale = 1ull << 20;
    if (last == 'G' || last == 'g') scale = 1ull << 30;
    if (scale != 1) text.remove_suffix(1);
    if (text.empty()) return false;
    uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9' || value > (UINT64_MAX - 9) / 10) return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (value > UINT64_MAX / scale) return false;
    out = value * scale;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    brindle::fixture::GameFolderOptions options;
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        uint64_t value = 0;
        // An option takes its value only when one follows; otherwise it falls through and is
        // reported below as unknown. A repeated option keeps the last value, and --entries is
        // capped at 1000000.
        if ((arg == "--entries" || arg == "--size" || arg == "--seed") && i + 1 < argc) {
            if (!parse_number(argv[++i], value) || (arg == "--entries" && value > 1000000)) {
                // argv[i] is now the value and argv[i - 1] the option.
                std::fprintf(stderr, "brindle-fixture: %s needs a number, not \"%s\"\n", argv[i - 1], argv[i]);
                return 2;
            }
            if (arg == "--entries") options.entries = static_cast<uint32_t>(value);
            if (arg == "--size") options.archive_bytes = value;
            if (arg == "--seed") options.seed = value;
            continue;
        }
        // Any other argument starting with '-', a lone "-" included, is an unknown option.
        if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "brindle-fixture: unknown option %s\n\n%s", argv[i], kUsage);
            return 2;
        }
        if (!folder.empty()) {
            std::fprintf(stderr, "brindle-fixture: one FOLDER only\n\n%s", kUsage);
            return 2;
        }
        folder = arg;
    }
    // Exit codes: 0 for help or success, 2 for a usage error, 1 when writing the folder fails.
    if (folder.empty()) {
        std::fprintf(stderr, "brindle-fixture: FOLDER is missing\n\n%s", kUsage);
        return 2;
    }
    auto files = brindle::make_native_file_system();
    // The UTF-8 folder argument is converted to UTF-16 for the file system.
    if (auto made = brindle::fixture::make_game_folder(*files, brindle::utf8_to_utf16(folder), options); !made) {
        std::fprintf(stderr, "brindle-fixture: %s\n", made.error().message.c_str());
        return 1;
    }
    std::printf("game folder written to %s (%u archive entries)\n", folder.c_str(), options.entries);
    return 0;
}
