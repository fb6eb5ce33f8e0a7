// crash_harness: kills and fails the real brindle-cli at chosen points of
// one mixed installation and checks that the game folder, the user's
// folders and the registry always come back (see walks.h).

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "crash/crash_world.h"
#include "crash/walks.h"

namespace {

constexpr const char* kUsage =
    "Usage: crash_harness kill|faults|all [--full] [--seed N] [--points N]\n"
    "                     [--errors ENOSPC,EACCES,EIO] [--strace] [--entries N]\n"
    "                     [--verbose] [--keep]\n"
    "                     [--cli PATH] [--pack PATH] [--shim PATH]\n"
    "\n"
    "kill    kill the installer at chosen file operations (8 spread points;\n"
    "        --full: every one), run the uninstaller it left (killing that\n"
    "        once too at some points) and compare with the start\n"
    "faults  fail the installer's Nth file operation with each error (20\n"
    "        spread points; --full: every one) and check the outcome\n"
    "all     both\n"
    "\n"
    "--seed N    chooses the points (default 1)\n"
    "--points N  this many points instead of the form's own\n"
    "--entries N the generated archive's entries (default 12; from 12, since\n"
    "            the package edits entries 1 and 10; over 128 the directory\n"
    "            spans more than one page)\n"
    "--strace    kill: let strace kill the installer at the Nth call of any\n"
    "            one file system call (each kind counted on its own) instead\n"
    "            of the preloaded library at the Nth file operation\n"
    "--keep      keep the scratch folder\n"
    "Exit status: 0 every point came back, 1 some did not, 2 wrong usage or\n"
    "the harness could not set up.\n";

// Parses an unsigned decimal with no sign or spaces, so "0042" gives 42. Empty text or any other
// character fails. Refusing to go on once out passes 10^12 keeps the value below about 10^13, far
// from overflowing 64 bits.
bool number(std::string_view text, uint64_t& out) {
    if (text.empty()) return false;
    out = 0;
    for (const char c : text) {
        if (c < '0' || c > '9' || out > 1000000000000ull) return false;
        out = out * 10 + static_cast<uint64_t>(c - '0');
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace brindle::crash;
    // Line buffering makes each progress line appear as soon as it ends, even when stdout is a
    // file or pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    WalkOptions options;
    // The defaults are the three BRINDLE_*_PATH compile-time definitions. --cli, --pack and --shim
    // override them.
    HarnessPrograms programs{BRINDLE_CLI_PATH, BRINDLE_PACK_PATH, BRINDLE_SHIM_PATH};
    std::string walk;
    bool keep = false;
    uint64_t entries = 12;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // A flag given as the last argument has no value and falls through to the "unexpected"
        // error.
        const bool has_value = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--full") {
            options.full = true;
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else if (arg == "--strace") {
            options.strace = true;
        } else if (arg == "--keep") {
            keep = true;
        } else if ((arg == "--seed" || arg == "--points" || arg == "--entries") && has_value) {
            // One branch serves three flags, and value refers to the option being set.
            uint64_t& value = arg == "--seed" ? options.seed : arg == "--points" ? options.points : entries;
            // An --entries value outside 12 to 100000 is refused like text. --points 0 parses and
            // means the walk's own number of points.
            if (!number(argv[++i], value) || (arg == "--entries" && (value < 12 || value > 100000))) {
                std::fprintf(stderr, "crash_harness: %s needs a number\n", argv[i - 1]);
                return 2;
            }
        } else if (arg == "--errors" && has_value) {
            // --errors replaces the default list rather than adding to it, and a repeated flag
            // keeps only its last list.
            options.errors.clear();
            std::string list = argv[++i];
            // Splits on commas, with the end of the text acting as a last comma. "ENOSPC,EIO"
            // gives "ENOSPC", then "EIO", and from ends at 11, past the size 10. An empty item, as
            // from "EIO," or an empty list, is refused as unknown.
            for (size_t from = 0; from <= list.size();) {
                const size_t comma = std::min(list.find(',', from), list.size());
                const std::string error = list.substr(from, comma - from);
                if (error != "ENOSPC" && error != "EACCES" && error != "EIO") {
                    std::fprintf(stderr, "crash_harness: unknown error \"%s\"\n", error.c_str());
                    return 2;
                }
                options.errors.push_back(error);
                from = comma + 1;
            }
        } else if ((arg == "--cli" || arg == "--pack" || arg == "--shim") && has_value) {
            (arg == "--cli" ? programs.cli : arg == "--pack" ? programs.pack : programs.shim) = argv[++i];
        } else if (walk.empty() && (arg == "kill" || arg == "faults" || arg == "all")) {
            // Only the first walk word is taken. A second one is reported as unexpected.
            walk = arg;
        } else {
            std::fprintf(stderr, "crash_harness: unexpected \"%s\"\n\n%s", argv[i], kUsage);
            return 2;
        }
    }
    // Flags alone, with no walk word, print the usage and exit with 2.
    if (walk.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    std::string pattern = (fs::temp_directory_path() / "brindle-crash.XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place in pattern's buffer, so pattern then holds the folder's
    // real name.
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("crash_harness: mkdtemp");
        return 2;
    }
    const fs::path root = pattern;
    int broken = 0;
    int status = 0;
    try {
        // The world is built inside the try, so a failure while setting up ends with status 2 and
        // keeps the scratch folder.
        CrashWorld world(programs, root, static_cast<uint32_t>(entries));
        std::printf("start: a first installation and uninstallation left for good:\n");
        for (const std::string& line : world.Lasting()) std::printf("  %s\n", line.c_str());
        // With "all", both walks run on the same world, and their broken counts add up.
        if (walk == "kill" || walk == "all") broken += kill_walk(world, options);
        if (walk == "faults" || walk == "all") broken += fault_walk(world, options);
        // Status 1 means at least one point broke. A thrown exception overrides this with 2.
        status = broken == 0 ? 0 : 1;
        std::printf("%s\n", broken == 0 ? "every point came back" : "SOME POINTS DID NOT COME BACK");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "crash_harness: %s\n", e.what());
        status = 2;
    }
    // The folder is kept on request or whenever anything failed, so it can be inspected. Errors
    // while removing it are ignored.
    if (keep || status != 0) {
        std::printf("scratch folder kept: %s\n", root.c_str());
    } else {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    return status;
}
