// brindle-cli: the install engine without a window. Installs a package into
// a game folder, runs the uninstaller an installation wrote, extracts a
// package with its readme (manual mode), and inspects packages and
// uninstallers.

#include <string>
#include <vector>

#include "base/text.h"
#include "brindle-cli/cli_arguments.h"
#include "brindle-cli/cli_command_usage.h"
#include "brindle-cli/cli_usage.h"
#include "brindle-cli/extract_command.h"
#include "brindle-cli/img_command.h"
#include "brindle-cli/inspect_command.h"
#include "brindle-cli/plan_command.h"
#include "brindle-cli/registry_command.h"
#include "brindle-cli/verify_command.h"
#include "common/console.h"
#include "common/exit_codes.h"
#include "common/native_program.h"
#include "common/package_run.h"

int main(int argc, char** argv) {
    using namespace brindle;
    // Runs first, before arguments are read or any command starts.
    restrict_library_search_to_system();
    // A Start-menu shortcut to an uninstaller runs it through this program
    // where the system cannot start it directly.
#ifdef _WIN32
    const std::u16string kUninstallArguments;
#else
    const std::u16string kUninstallArguments = u"uninstall";
#endif
    // Called before any command writes output.
    keep_running_without_readers();
    const std::vector<std::u16string> args = program_arguments(argc, argv);
    Console console;

    auto parsed = parse_cli_arguments(args);
    // A parse error names the problem and points to help. When command_usage knows args[0], the
    // hint is "brindle-cli <command> --help"; otherwise it is "brindle-cli --help". The exit code
    // is kUsage.
    if (!parsed) {
        console.error(u"brindle-cli: " + utf8_to_utf16(parsed.error().message) + u" (see brindle-cli " +
                      (!args.empty() && !command_usage(args[0]).empty() ? args[0] + u" " : std::u16string()) +
                      u"--help)");
        return exit_code::kUsage;
    }
    switch (parsed->command) {
        case CliCommand::Help:
            // With no topic the general usage is written; with a topic, that command's usage.
            write_text(OutputStream::Out,
                       parsed->help_topic.empty() ? std::u16string(kCliUsage) : command_usage(parsed->help_topic));
            return exit_code::kDone;
        case CliCommand::Version:
            console.line(u"brindle-cli " + utf8_to_utf16(BRINDLE_VERSION));
            return exit_code::kDone;
        case CliCommand::Inspect:
            // Inspect uses only the package path from the run options, plus three flags.
            return run_inspect(parsed->run.package, InspectOptions{parsed->json, parsed->files, parsed->screenshots}, console);
        case CliCommand::Extract:
            return run_extract(parsed->run, console);
        case CliCommand::Install:
            // Install and uninstall share the same context, including the platform-dependent
            // uninstall arguments.
            return run_package(RunCommand::Install, parsed->run,
                               RunContext{console, u"brindle-cli", kUninstallArguments});
        case CliCommand::Uninstall:
            return run_package(RunCommand::Uninstall, parsed->run,
                               RunContext{console, u"brindle-cli", kUninstallArguments});
        case CliCommand::Img:
            return run_img(parsed->img, console);
        case CliCommand::Registry:
            return run_registry(parsed->registry, console);
        case CliCommand::Plan:
            return run_plan(parsed->run, parsed->json, console);
        case CliCommand::Verify:
            return run_verify(parsed->run, parsed->json, console);
    }
    // Reached only for a command value outside the enumerators.
    return exit_code::kUsage;
}
