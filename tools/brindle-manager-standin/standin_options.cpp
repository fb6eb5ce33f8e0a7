/*
 * Turns the program's arguments into StandinOptions. Every option except --help takes exactly one
 * following value, and a repeated option overwrites the earlier one. The --on-ready and --timeout
 * values are checked as they are read, and the three required options are checked only after all
 * arguments are read. standin_usage returns the text printed for --help and after errors.
 */
#include "standin_options.h"

#include "base/text.h"

namespace brindle::standin {

namespace {

// One day in seconds, 86400, which is the upper bound named in the error message.
constexpr uint32_t kLongestTimeout = 24 * 60 * 60;

Expected<uint32_t> parse_seconds(const std::u16string& text) {
    // At most six digits keeps the accumulation far from overflowing uint32_t; the largest
    // accepted text, 999999, is then refused by the range check. Signs, spaces and other
    // characters are refused too. For example, "90" gives 9*10+0 = 90.
    if (text.empty() || text.size() > 6) return make_error("--timeout takes a number of seconds");
    uint32_t value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') return make_error("--timeout takes a number of seconds");
        value = value * 10 + static_cast<uint32_t>(c - u'0');
    }
    if (value == 0 || value > kLongestTimeout) return make_error("--timeout must be between 1 and 86400 seconds");
    return value;
}

}  // namespace

Expected<StandinOptions> parse_standin_options(const std::vector<std::u16string>& arguments) {
    StandinOptions options;
    bool have_installer = false;
    bool have_game = false;
    bool have_window = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::u16string& option = arguments[i];
        // --help returns at once and ignores anything after it. Arguments before it are still
        // parsed and can fail first, e.g. "--bogus x --help" reports the unknown option.
        if (option == u"--help" || option == u"-h") {
            options.help = true;
            return options;
        }
        // An option in last position has no value. One that starts with "--" is reported as
        // needing a value, and anything else as an unexpected argument, so a lone stray word also
        // ends up here.
        if (i + 1 >= arguments.size()) {
            return make_error(option.starts_with(u"--") ? utf16_to_utf8(option) + " needs a value"
                                                         : "unexpected argument: " + utf16_to_utf8(option));
        }
        // The value is taken as it stands even if it looks like an option, so "--game --window"
        // sets the game folder to "--window".
        const std::u16string& value = arguments[++i];
        if (option == u"--installer") {
            options.installer = value;
            have_installer = true;
        } else if (option == u"--package") {
            options.package = value;
        } else if (option == u"--game") {
            options.game_folder = value;
            have_game = true;
        } else if (option == u"--window") {
            options.window_name = value;
            have_window = true;
        } else if (option == u"--model-name") {
            options.model_name = value;
        } else if (option == u"--model-path") {
            options.model_path = value;
        } else if (option == u"--on-ready") {
            if (value == u"start") {
                options.on_ready = ReadyAnswer::Start;
            } else if (value == u"close") {
                options.on_ready = ReadyAnswer::Close;
            } else {
                return make_error("--on-ready takes start or close");
            }
        } else if (option == u"--timeout") {
            BRINDLE_TRY(options.timeout_seconds, parse_seconds(value));
        } else {
            return make_error("unknown option: " + utf16_to_utf8(option));
        }
    }
    // A value that is given but empty counts as missing, so an empty --installer fails here just
    // as leaving it out does.
    if (!have_installer || options.installer.empty()) return make_error("--installer is required");
    if (!have_game || options.game_folder.empty()) return make_error("--game is required");
    if (!have_window || options.window_name.empty()) return make_error("--window is required");
    return options;
}

std::string standin_usage() {
    return "usage: brindle-manager-standin --installer PATH [--package PKG] --game DIR --window NAME\n"
           "                              [--model-name X] [--model-path Y] [--on-ready start|close]\n"
           "                              [--timeout SECONDS]\n"
           "\n"
           "Plays the mod manager's side of an installer hand-off: listens as the utility\n"
           "window NAME, starts the installer with the hand-off arguments, tells it to start\n"
           "once it reports ready and prints the result it reports.\n"
           "\n"
           "  --installer PATH    the installer (or the program that runs PKG)\n"
           "  --package PKG       passed to the installer before the hand-off arguments\n"
           "  --game DIR          the game folder to install into\n"
           "  --window NAME       the name of the utility window\n"
           "  --model-name X      a model name for the installer\n"
           "  --model-path Y      a model path for the installer\n"
           "  --on-ready close    ask the ready installer to close (WM_CLOSE) instead of\n"
           "                      telling it to start; it must then report failure\n"
           "  --timeout SECONDS   how long to wait for the result (default 300)\n"
           "\n"
           "exit status: 0 installed, 1 failed and rolled back, 2 no result (timeout, the\n"
           "installer ended without one, or it could not be started) or a usage error\n";
}

}  // namespace brindle::standin
