// brindle: the installer and uninstaller program. The Windows build is also
// the stub that packages are made from (see brindle.rc): a package is this
// program with the mod appended, and the uninstaller an installation writes
// is this program again with the undo records appended.
//
// Until the window exists the program runs the engine on its own file
// without one: an installer installs into the folder given with --game, an
// uninstaller restores the folder it was written for.

#include <string>
#include <vector>

#include "base/text.h"
#include "common/console.h"
#include "common/exit_codes.h"
#include "common/native_program.h"
#include "common/package_run.h"
#include "common/program_self_delete.h"
#include "common/run_options.h"

namespace {

constexpr std::u16string_view kUsage =
    u"Usage: brindle --game DIR [--documents DIR] [--uninstaller PATH] [--lang en|ru|de] [--silent]\n"
    u"\n"
    u"Installs the mod this program carries into the game folder DIR and writes\n"
    u"an uninstaller (default: DIR/Tessaly/Uninstall <this program's file name>).\n"
    u"Run as an uninstaller, it restores the game folder it was written for, or\n"
    u"DIR when given, and then removes itself.\n"
    u"\n"
    u"Exit status: 0 done; 1 not done, the game folder is as it was (an uninstall:\n"
    u"some items could not be restored, the uninstaller is kept); 2 wrong usage;\n"
    u"3 this program's package is damaged, nothing was written; 4 the game could\n"
    u"not be put back completely, what is left is listed.\n";

}  // namespace

int main(int argc, char** argv) {
    using namespace brindle;
    const std::vector<std::u16string> args = program_arguments(argc, argv);
    // A copy of this program removing a spent uninstaller after it ended.
    if (const auto helped = run_cleanup_helper(args)) return *helped;

    Console console;
    RunOptions options;
    constexpr unsigned kAccepted =
        kGameOption | kDocumentsOption | kUninstallerOption | kLanguageOption | kSilentOption;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == u"--help" || args[i] == u"-h") {
            write_text(OutputStream::Out, kUsage);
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
    return run_package(RunCommand::AsPackageSays, options, RunContext{console, u"brindle"});
}
