/*
 * Turns the packer's arguments into a PackArguments. --help or -h anywhere in the line wins, then
 * --version. A first argument of init switches to the init grammar. Anything else is read as a
 * pack command with one manifest, an optional stub and a required output. Every failure is a usage
 * error, and kPackUsage is the text shown for help.
 */
#include "brindle-pack/pack_arguments.h"

namespace brindle::pack {

const char* const kPackUsage =
    "Usage: brindle-pack MANIFEST.json [--stub STUB.exe] -o OUT.exe\n"
    "       brindle-pack init FOLDER -o MANIFEST.json [--force]\n"
    "\n"
    "Builds a mod package: the stub program followed by the payload that the\n"
    "manifest describes. Paths in the manifest are relative to its folder.\n"
    "\n"
    "\"init\" writes a manifest to start from: it installs every file below\n"
    "FOLDER to the same place below the game folder. Edit its description\n"
    "(name, game, texts) and records, then pack it.\n"
    "\n"
    "The stub is the 32-bit Windows brindle.exe. Without --stub it is taken\n"
    "from $BRINDLE_STUB, else from ../share/brindle/stub/brindle.exe beside\n"
    "this program's folder (an installed copy), else from this program's own\n"
    "folder (the Windows download), else from the build it came with.\n"
    "\n"
    "Options:\n"
    "  --stub FILE          the installer program to build the package from\n"
    "  -o, --output FILE    the package (init: the manifest) to write; a\n"
    "                       package is replaced when it exists\n"
    "  --force              init: replace an existing manifest\n"
    "  --help               show this help and exit\n"
    "  --version            show the version and exit\n"
    "\n"
    "Exit status: 0 package (or manifest) written, 1 failure, 2 wrong usage.\n";

namespace {

// "--stub X" or "--stub=X".
Status take_value(std::span<const std::string_view> args, size_t& i, std::string_view option, std::string& out) {
    const std::string_view arg = args[i];
    std::string_view value;
    // The "=" form applies only when the character right after the option is '='. For "-o" the
    // argument equals the option, so its value is always the next argument.
    if (arg.size() > option.size() && arg[option.size()] == '=') {
        value = arg.substr(option.size() + 1);
    } else if (i + 1 < args.size()) {
        // The next argument is taken even when it looks like an option: "-o --force" makes the
        // output "--force".
        value = args[++i];
    } else {
        return make_error(std::string(option) + " needs a value");
    }
    // -o and --output fill the same field, so giving both counts as giving it twice.
    if (!out.empty()) return make_error(std::string(option) + " is given twice");
    // --stub= with nothing after it is refused just like a missing value.
    if (value.empty()) return make_error(std::string(option) + " needs a value");
    out = value;
    return {};
}

bool is_option(std::string_view arg, std::string_view option) {
    // A longer word such as --stubs does not match the option and falls through to the
    // unknown-option error.
    return arg == option || (arg.starts_with(option) && arg.size() > option.size() && arg[option.size()] == '=');
}

Expected<PackArguments> parse_init(std::span<const std::string_view> args) {
    PackArguments result;
    result.action = PackArguments::Action::Init;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (is_option(arg, "--output")) {
            BRINDLE_CHECK(take_value(args, i, "--output", result.manifest));
        } else if (arg == "-o") {
            BRINDLE_CHECK(take_value(args, i, "-o", result.manifest));
        } else if (arg == "--force") {
            result.force = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return make_error("unknown option for init: " + std::string(arg));
        } else if (!result.folder.empty()) {
            return make_error("more than one folder: " + result.folder + " and " + std::string(arg));
        } else {
            result.folder = arg;
        }
    }
    if (result.folder.empty()) return make_error("init: no folder given");
    if (result.manifest.empty()) return make_error("init: no output given (-o MANIFEST.json)");
    return result;
}

}  // namespace

Expected<PackArguments> parse_pack_arguments(std::span<const std::string_view> args) {
    PackArguments result;
    // --help and --version win over anything else on the line.
    for (const std::string_view arg : args) {
        if (arg == "--help" || arg == "-h") {
            result.action = PackArguments::Action::Help;
            return result;
        }
    }
    for (const std::string_view arg : args) {
        if (arg == "--version") {
            result.action = PackArguments::Action::Version;
            return result;
        }
    }
    // init counts only as the first argument; anywhere else it is an ordinary manifest path.
    if (!args.empty() && args[0] == "init") return parse_init(args.subspan(1));
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (is_option(arg, "--stub")) {
            BRINDLE_CHECK(take_value(args, i, "--stub", result.stub));
        } else if (is_option(arg, "--output")) {
            BRINDLE_CHECK(take_value(args, i, "--output", result.output));
        } else if (arg == "-o") {
            BRINDLE_CHECK(take_value(args, i, "-o", result.output));
        } else if (arg.size() > 1 && arg[0] == '-') {
            return make_error("unknown option " + std::string(arg));
        } else if (!result.manifest.empty()) {
            return make_error("more than one manifest: " + result.manifest + " and " + std::string(arg));
        } else {
            result.manifest = arg;
        }
    }
    if (result.manifest.empty()) return make_error("no manifest given");
    if (result.output.empty()) return make_error("no output given (-o OUT.exe)");
    return result;
}

}  // namespace brindle::pack
