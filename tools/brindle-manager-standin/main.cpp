// brindle-manager-standin: plays the mod manager's side of an installer
// hand-off, for trying and testing installers without the manager.

#include <cstdio>
#include <string>
#include <vector>

#include "base/text.h"
#include "platform/app_services.h"
#include "standin_options.h"
#include "standin_run.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

namespace {

// On Windows the narrow argv is ignored and the wide command line is split again, so non-ASCII
// paths reach the options as UTF-16. Index 0, the program, is skipped on both branches. If the
// split fails, the list stays empty and option parsing then reports --installer as missing.
std::vector<std::u16string> arguments_after_program(int argc, char** argv) {
    std::vector<std::u16string> arguments;
#ifdef _WIN32
    (void)argc;
    (void)argv;
    int count = 0;
    if (LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
        for (int i = 1; i < count; ++i) arguments.emplace_back(reinterpret_cast<const char16_t*>(wide[i]));
        ::LocalFree(wide);
    }
#else
    for (int i = 1; i < argc; ++i) arguments.push_back(brindle::utf8_to_utf16(argv[i]));
#endif
    return arguments;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace brindle::standin;
    auto options = parse_standin_options(arguments_after_program(argc, argv));
    // A usage error prints the reason and the usage text to standard error and exits with 2, the
    // same status as a run without a result.
    if (!options) {
        std::fprintf(stderr, "brindle-manager-standin: %s\n\n%s", options.error().message.c_str(),
                     standin_usage().c_str());
        return kExitNoResult;
    }
    if (options->help) {
        std::fputs(standin_usage().c_str(), stdout);
        return 0;
    }
    auto messages = brindle::make_native_window_messages();
    // The result line goes to standard output and the notes go to standard error, so a script can
    // read the result alone. The report's exit code becomes the process status.
    StandinReport report = run_standin(*options, *messages);
    std::fputs(report.notes.c_str(), stderr);
    std::fputs(report.output.c_str(), stdout);
    std::fflush(stdout);
    return report.exit_code;
}
