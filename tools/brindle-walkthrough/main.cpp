// brindle-walkthrough: drives the installer's window headless through an
// installation, an uninstallation and a failed installation, and saves a
// PNG picture of every page (the first page in English and Russian).
//
//   brindle-walkthrough [OPTIONS] OUTDIR [PACKAGE]
//
// Without PACKAGE a demo package is generated in memory with the packer.
// The options set up the machine like a real one, so that the pictures can
// be compared with screenshots of the same package installed there:
//   --game FOLDER          the game folder as the program sees it (C:\games\sa\)
//   --game-files DIR       files on disk put into the game folder first
//   --installer-name NAME  the package's file name (its uninstaller is named after it)

#include <cstdio>
#include <exception>
#include <string_view>

#include "base/text.h"
#include "walkthrough.h"

namespace {

constexpr const char* kUsage =
    "Usage: brindle-walkthrough [--game FOLDER] [--game-files DIR] [--installer-name NAME] OUTDIR [PACKAGE]\n";

}  // namespace

int main(int argc, char** argv) {
    brindle::walkthrough::WalkOptions options;
    std::vector<const char*> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--game" && has_value) {
            options.game = brindle::utf8_to_utf16(argv[++i]);
        } else if (arg == "--game-files" && has_value) {
            options.game_files = argv[++i];
        } else if (arg == "--installer-name" && has_value) {
            options.installer_name = brindle::utf8_to_utf16(argv[++i]);
        } else if (arg.starts_with("--")) {
            std::fprintf(stderr, "brindle-walkthrough: unknown option or missing value: %s\n%s", argv[i], kUsage);
            return 2;
        } else {
            positional.push_back(argv[i]);
        }
    }
    if (positional.empty() || positional.size() > 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    options.out = positional[0];
    if (positional.size() == 2) options.package = positional[1];
    try {
        auto names = brindle::walkthrough::walk(options);
        if (!names) {
            std::fprintf(stderr, "brindle-walkthrough: %s\n", names.error().message.c_str());
            return 1;
        }
        for (const std::string& name : *names) std::printf("%s\n", (options.out / name).string().c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "brindle-walkthrough: %s\n", error.what());
        return 1;
    }
    return 0;
}
