// brindle-walkthrough: drives the installer's window headless through an
// installation, an uninstallation and a failed installation, and saves a
// PNG picture of every page (the first page in English and Russian).
//
//   brindle-walkthrough OUTDIR [PACKAGE]
//
// Without PACKAGE a demo package is generated in memory with the packer.

#include <cstdio>
#include <exception>

#include "walkthrough.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 || std::string_view(argv[1]) == "--help") {
        std::fprintf(stderr, "Usage: brindle-walkthrough OUTDIR [PACKAGE]\n");
        return argc == 2 ? 0 : 2;
    }
    brindle::walkthrough::WalkOptions options;
    options.out = argv[1];
    if (argc == 3) options.package = argv[2];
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
