// brindle: the installer and uninstaller program. The Windows build is also
// the stub that packages are made from (see brindle.rc): a package is this
// program with the mod appended, and the uninstaller an installation writes
// is this program again with the undo records appended.
//
// Two ways to run:
//  - the application: the installer's window, or, with the mod manager's
//    hand-off keys ("h-" folder "w-" window ...), the same hidden and
//    driven by window messages. On Windows the package is the program's
//    own file; elsewhere it is named first: brindle PACKAGE.exe [keys].
//  - without a window (any "--" option): an installer installs into the
//    folder given with --game, an uninstaller restores the folder it was
//    written for, with progress on the console.

#include <string>
#include <vector>

#include "app/program_version.h"
#include "app_run.h"
#include "base/text.h"
#include "common/console.h"
#include "common/exit_codes.h"
#include "common/native_program.h"
#include "common/package_run.h"
#include "common/program_self_delete.h"
#include "common/run_options.h"

namespace {

constexpr std::u16string_view kUsage =
    u"Usage: brindle [KEYS]                         (Windows: the package is this program)\n"
    u"       brindle PACKAGE.exe [KEYS]             (elsewhere: the package is named first)\n"
    u"       brindle --game DIR [--documents DIR] [--uninstaller PATH] [--lang en|ru|de] [--silent]\n"
    u"                      [--force]\n"
    u"       brindle --help | --version\n"
    u"\n"
    u"Without options the installer's window opens: it installs the mod the package\n"
    u"carries into a game folder of your choice, or, run as an uninstaller, removes\n"
    u"it again. KEYS are the mod manager's hand-off: \"h-\" DIR (or \"hm-\" DIR) names\n"
    u"the game folder, \"w-\" NAME the manager's utility window, \"mn-\" and \"gp-\" a\n"
    u"model name and path. With a game folder the window stays hidden, reports\n"
    u"ready (message 1043/20002) to the window NAME, installs when told to\n"
    u"(1043/20003) and reports 1043/40513 (done) or 1043/40000 (failed, the game\n"
    u"folder is as it was).\n"
    u"\n"
    u"Partner offers are shown before a normal installation only when this\n"
    u"program was built with an offer service and its public key; there is none\n"
    u"by default. brindle-offers.ini next to this program can only turn them off\n"
    u"(Enabled=0) or shorten the time-out (TimeoutMs=).\n"
    u"\n"
    u"With --game the run needs no window: it installs the mod this program\n"
    u"carries into the game folder DIR and writes an uninstaller (default:\n"
    u"DIR/Tessaly/Uninstall <this program's file name>). DIR must hold the game\n"
    u"(gta_sa.exe or gta-sa.exe), as the window requires; --force installs into\n"
    u"it all the same. Run as an uninstaller, it restores the game folder it was\n"
    u"written for, or DIR when given, and then removes itself.\n"
    u"\n"
    u"Exit status with --game: 0 done; 1 not done, the game folder is as it was\n"
    u"(an uninstall: some items could not be restored, the uninstaller is kept);\n"
    u"2 wrong usage, or DIR does not hold the game; 3 this program's package is\n"
    u"damaged, nothing was written;\n"
    u"4 the game could not be put back completely, what is left is listed.\n";

// The options of the run without a window all begin with "--" (and "-h").
bool console_mode(const std::vector<std::u16string>& args) {
    for (const std::u16string& arg : args) {
        if (arg == u"-h" || arg.rfind(u"--", 0) == 0) return true;
    }
    return false;
}

#ifndef _WIN32
bool is_hand_off_key(std::u16string_view arg) {
    return arg == u"h-" || arg == u"hm-" || arg == u"w-" || arg == u"mn-" || arg == u"gp-";
}
#endif

}  // namespace

int main(int argc, char** argv) {
    using namespace brindle;
    restrict_library_search_to_system();
    keep_running_without_readers();
    const std::vector<std::u16string> args = program_arguments(argc, argv);
    // A copy of this program removing a spent uninstaller after it ended.
    if (const auto helped = run_cleanup_helper(args)) return *helped;

    Console console;
    if (!console_mode(args)) {
        std::u16string package;
        std::vector<std::u16string> keys = args;
#ifndef _WIN32
        // This program is no package here: the package comes first.
        if (!keys.empty() && !is_hand_off_key(keys.front())) {
            package = keys.front();
            keys.erase(keys.begin());
        }
#endif
        if (package.empty()) {
            auto self = own_program_path();
            if (!self) {
                console.error(u"brindle: " + utf8_to_utf16(self.error().message));
                return exit_code::kFailed;
            }
            package = *self;
        }
        return run_application(package, keys);
    }

    RunOptions options;
    constexpr unsigned kAccepted =
        kGameOption | kDocumentsOption | kUninstallerOption | kLanguageOption | kSilentOption | kForceOption;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == u"--help" || args[i] == u"-h") {
            write_text(OutputStream::Out, kUsage);
            return exit_code::kDone;
        }
        if (args[i] == u"--version") {
            write_text(OutputStream::Out, u"brindle " + std::u16string(ProgramVersion()) + u"\n");
            return exit_code::kDone;
        }
        auto taken = take_run_option(args, i, kAccepted, options);
        if (!taken || !*taken) {
            const std::string why =
                taken ? "unexpected argument '" + utf16_to_utf8(args[i]) + "'" : taken.error().message;
            console.error(u"brindle: " + utf8_to_utf16(why) + u" (see brindle --help)");
            return exit_code::kUsage;
        }
    }

    auto self = own_program_path();
    if (!self) {
        console.error(u"brindle: " + utf8_to_utf16(self.error().message));
        return exit_code::kFailed;
    }
    options.package = *self;
    return run_package(RunCommand::AsPackageSays, options, RunContext{console, u"brindle", u""});
}
