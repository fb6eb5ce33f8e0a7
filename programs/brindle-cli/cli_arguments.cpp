/*
 * Turns the argument list into one CliArguments. Help and version are settled first, and img and
 * registry hand the rest of the list to their own parsers. Every other command is looked up in
 * kCommands, whose option mask says which shared run options take_run_option may accept for it.
 * Positional arguments fill run.package, and for extract also run.game. Once the loop ends, each
 * command's required file and folders are checked, so the order of options and file names does not
 * matter.
 */
#include "brindle-cli/cli_arguments.h"

#include "base/text.h"

namespace brindle {

namespace {

// options is a mask of the k...Option flags; it is handed to take_run_option, which takes only the
// options whose flag is set.
struct CommandSpec {
    std::u16string_view name;
    CliCommand command;
    unsigned options;
    const char* file_name;  // the positional argument's name in errors
};

// The options that install and uninstall share; the other commands list theirs flag by flag.
constexpr unsigned kRunOptions = kGameOption | kDocumentsOption | kLanguageOption | kSilentOption;

// Names are distinct, so a lookup finds at most one entry. inspect takes no run option: its
// --json, --files and --screenshots are handled inline in parse_cli_arguments.
constexpr CommandSpec kCommands[] = {
    {u"install", CliCommand::Install, kRunOptions | kUninstallerOption | kNoRegisterOption | kForceOption, "PACKAGE"},
    {u"uninstall", CliCommand::Uninstall, kRunOptions | kNoRegisterOption, "UNINSTALLER"},
    {u"inspect", CliCommand::Inspect, 0, "FILE"},
    {u"extract", CliCommand::Extract, kDocumentsOption | kLanguageOption | kSilentOption, "PACKAGE and DIR"},
    {u"plan", CliCommand::Plan, kGameOption | kDocumentsOption | kUninstallerOption | kLanguageOption | kForceOption,
     "PACKAGE"},
    {u"verify", CliCommand::Verify, kGameOption | kDocumentsOption | kLanguageOption, "PACKAGE"},
};

// img and registry are not in kCommands because they are parsed separately, but they still have
// help pages, so "img --help" gives img's page.
bool is_command_name(std::u16string_view name) {
    if (name == u"img" || name == u"registry") return true;
    for (const CommandSpec& spec : kCommands) {
        if (spec.name == name) return true;
    }
    return false;
}

}  // namespace

Expected<CliArguments> parse_cli_arguments(std::span<const std::u16string> args) {
    CliArguments parsed;
    if (args.empty()) return make_error("no command given");
    // Help and version win wherever they stand; after a command, help is
    // that command's page.
    for (const std::u16string& arg : args) {
        // Arguments after "--" are file names, so a "--help" there is not a help request. "install
        // --help" gives install's page; "--help install" gives the whole page, because only
        // args[0] is taken as the topic.
        if (arg == u"--") break;
        if (arg == u"--help" || arg == u"-h") {
            if (is_command_name(args[0])) parsed.help_topic = args[0];
            return parsed;
        }
    }
    // --version counts only as the first argument and only on its own.
    if (args[0] == u"--version") {
        if (args.size() > 1) return make_error("--version takes no arguments");
        parsed.command = CliCommand::Version;
        return parsed;
    }

    if (args[0] == u"img") {
        parsed.command = CliCommand::Img;
        BRINDLE_TRY(parsed.img, parse_img_arguments(args.subspan(1)));
        return parsed;
    }
    if (args[0] == u"registry") {
        parsed.command = CliCommand::Registry;
        BRINDLE_TRY(parsed.registry, parse_registry_arguments(args.subspan(1)));
        return parsed;
    }

    const CommandSpec* spec = nullptr;
    for (const CommandSpec& candidate : kCommands) {
        if (args[0] == candidate.name) spec = &candidate;
    }
    if (spec == nullptr) return make_error("unknown command '" + utf16_to_utf8(args[0]) + "'");
    parsed.command = spec->command;

    // Set by "--"; from then on, arguments that begin with a dash are positional.
    bool positional_only = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::u16string& arg = args[i];
        // A lone "-" has size 1, so it is taken as a positional argument, not as an option.
        const bool option = !positional_only && arg.size() > 1 && arg[0] == u'-';
        if (option && arg == u"--") {
            positional_only = true;
            continue;
        }
        if (option) {
            // --json is accepted here only for the three report commands; for any other command it
            // falls through to take_run_option.
            const bool reports = spec->command == CliCommand::Inspect || spec->command == CliCommand::Plan ||
                                 spec->command == CliCommand::Verify;
            if (reports && arg == u"--json") {
                parsed.json = true;
                continue;
            }
            if (spec->command == CliCommand::Inspect && arg == u"--files") {
                parsed.files = true;
                continue;
            }
            constexpr std::u16string_view kScreenshots = u"--screenshots";
            // This accepts "--screenshots=DIR" and "--screenshots DIR". The check on the next
            // character keeps a longer option such as "--screenshotsX" out. "--screenshots=" gives
            // an empty folder and the error below.
            if (spec->command == CliCommand::Inspect && arg.starts_with(kScreenshots) &&
                (arg.size() == kScreenshots.size() || arg[kScreenshots.size()] == u'=')) {
                if (arg.size() > kScreenshots.size()) {
                    parsed.screenshots = arg.substr(kScreenshots.size() + 1);
                } else if (i + 1 < args.size()) {
                    parsed.screenshots = args[++i];
                }
                if (parsed.screenshots.empty()) return make_error("--screenshots needs a folder");
                continue;
            }
            // take_run_option may move i past an option's value. Its false result means the
            // argument is not a run option this command's mask allows.
            BRINDLE_TRY(const bool taken, take_run_option(args, i, spec->options, parsed.run));
            if (!taken) {
                return make_error("unknown option '" + utf16_to_utf8(arg) + "' for " + utf16_to_utf8(spec->name));
            }
            continue;
        }
        // extract takes the folder to extract into after the package.
        if (spec->command == CliCommand::Extract && !parsed.run.package.empty() && parsed.run.game.empty()) {
            parsed.run.game = arg;
            continue;
        }
        // For example, "install a b" reaches this point on "b".
        if (!parsed.run.package.empty()) {
            std::string message = "unexpected argument '" + utf16_to_utf8(arg) + "': " + utf16_to_utf8(spec->name) +
                                  " takes one " + spec->file_name;
            // "install GAME PACKAGE" is the likely slip: the game folder is
            // given by an option, not by its place.
            if ((spec->options & kGameOption) != 0 && parsed.run.game.empty()) {
                message += "; if '" + utf16_to_utf8(parsed.run.package) + "' is the game folder, give it as --game " +
                           utf16_to_utf8(parsed.run.package);
            }
            return make_error(std::move(message));
        }
        parsed.run.package = arg;
    }
    // These checks run after the loop, so "--game DIR" may come before or after the package.
    if (parsed.run.package.empty()) {
        return make_error(utf16_to_utf8(spec->name) + " needs " + spec->file_name);
    }
    if (spec->command == CliCommand::Extract && parsed.run.game.empty()) {
        return make_error("extract needs the folder to extract into: brindle-cli extract PACKAGE DIR");
    }
    // uninstall is left without this check, so its --game stays optional.
    if (spec->command == CliCommand::Install && parsed.run.game.empty()) {
        return make_error("install needs the game folder: --game DIR");
    }
    if ((spec->command == CliCommand::Plan || spec->command == CliCommand::Verify) && parsed.run.game.empty()) {
        return make_error(utf16_to_utf8(spec->name) + " needs the game folder: --game DIR");
    }
    return parsed;
}

}  // namespace brindle
