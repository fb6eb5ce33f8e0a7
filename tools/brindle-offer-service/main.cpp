// brindle-offer-service: a local stand-in for the offer service; serves a
// folder of offers on a loopback port.

#include <cstdio>
#include <string>
#include <vector>

#include "base/text.h"
#include "loopback_http_server.h"
#include "service_options.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

namespace {

// Gathers the arguments after the program's own name as UTF-8 text, the form ParseServiceOptions
// expects.
std::vector<std::string> arguments_after_program(int argc, char** argv) {
    std::vector<std::string> arguments;
#ifdef _WIN32
    (void)argc;
    (void)argv;
    int count = 0;
    // On Windows the wide command line is used instead of argv. If CommandLineToArgvW fails, the
    // list stays empty and parsing then reports "--folder is required".
    if (LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
        // Entry 0 is the program itself and is skipped, just as the POSIX loop starts at 1.
        for (int i = 1; i < count; ++i) arguments.push_back(brindle::utf16_to_utf8(reinterpret_cast<const char16_t*>(wide[i])));
        ::LocalFree(wide);
    }
#else
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
#endif
    return arguments;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace brindle::offer_service;
    auto options = ParseServiceOptions(arguments_after_program(argc, argv));
    // Exit codes: 2 for a bad command line (with the usage text after the message), 1 when the
    // server cannot start, and 0 after --help or a normal end.
    if (!options) {
        std::fprintf(stderr, "brindle-offer-service: %s\n\n%s", options.error().message.c_str(), ServiceUsage().c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(ServiceUsage().c_str(), stdout);
        return 0;
    }
    LoopbackServerOptions server_options;
    server_options.folder = options->folder;
    server_options.port = options->port;
    server_options.max_requests = options->max_requests;
    server_options.lifetime = std::chrono::seconds(options->seconds);
    auto server = LoopbackHttpServer::Start(std::move(server_options));
    if (!server) {
        std::fprintf(stderr, "brindle-offer-service: %s\n", server.error().message.c_str());
        return 1;
    }
    // The base address is printed and flushed before Wait blocks. A script reading the pipe
    // therefore learns the port at once, including one the system picked for --port 0.
    std::printf("%s\n", (*server)->Url("/").c_str());
    std::fflush(stdout);
    (*server)->Wait();
    return 0;
}
