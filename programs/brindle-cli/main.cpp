// brindle-cli: the installer engine without a window.
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

constexpr const char* kVersion = "0.1.0";

void print_help(std::FILE* out) {
    std::fprintf(out,
                 "Usage: brindle-cli COMMAND [OPTIONS]\n"
                 "\n"
                 "Installs and uninstalls game modifications without a window.\n"
                 "\n"
                 "Options:\n"
                 "  --help       show this help and exit\n"
                 "  --version    show the version and exit\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        print_help(stderr);
        return 2;
    }
    std::string_view arg = argv[1];
    if (arg == "--help" || arg == "-h") {
        print_help(stdout);
        return 0;
    }
    if (arg == "--version") {
        std::printf("brindle-cli %s\n", kVersion);
        return 0;
    }
    std::fprintf(stderr, "brindle-cli: unknown command '%s' (see --help)\n", argv[1]);
    return 2;
}
