/*
 * Turns the argument list into ServiceOptions in one left-to-right pass. Every option except help
 * takes the next argument as its value, and a repeated option overwrites the earlier one. Numbers
 * go through a strict decimal parser with a range for each option. Help ends parsing at once, so
 * nothing after it is checked and --folder is not required.
 */
#include "service_options.h"

#include <limits>

namespace brindle::offer_service {
namespace {

// Only plain decimal digits are accepted, with no sign or spaces. The 10-digit cap keeps the
// uint64 sum from overflowing (at most 9,999,999,999) before the range check, so "4294967296" is
// parsed and then refused by the limit.
Expected<uint32_t> parse_number(const std::string& option, const std::string& text, uint32_t min, uint32_t max) {
    if (text.empty() || text.size() > 10) return make_error(option + " needs a number");
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return make_error(option + " needs a number");
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (value < min || value > max) {
        return make_error(option + " must be from " + std::to_string(min) + " to " + std::to_string(max));
    }
    return static_cast<uint32_t>(value);
}

}  // namespace

Expected<ServiceOptions> ParseServiceOptions(const std::vector<std::string>& arguments) {
    ServiceOptions options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        if (option == "--help" || option == "-h") {
            options.help = true;
            return options;
        }
        if (option != "--folder" && option != "--port" && option != "--max-requests" && option != "--seconds") {
            return make_error("unknown option " + option);
        }
        if (i + 1 >= arguments.size()) return make_error(option + " needs a value");
        // The value is taken as is, even when it looks like an option: "--folder --port" sets the
        // folder to "--port".
        const std::string& value = arguments[++i];
        if (option == "--folder") {
            options.folder = value;
        } else if (option == "--port") {
            // The range 0 to 65535 makes the narrowing cast lossless; 0 lets the system choose the
            // port.
            BRINDLE_TRY(uint32_t port, parse_number(option, value, 0, 65535));
            options.port = static_cast<uint16_t>(port);
        } else if (option == "--max-requests") {
            BRINDLE_TRY(options.max_requests, parse_number(option, value, 1, std::numeric_limits<uint32_t>::max()));
        } else {
            // 24 * 60 * 60 = 86400, so a run lasts at most one day.
            BRINDLE_TRY(options.seconds, parse_number(option, value, 1, 24 * 60 * 60));
        }
    }
    // Checked after the loop, so --folder may appear anywhere on the line.
    if (options.folder.empty()) return make_error("--folder is required");
    return options;
}

std::string ServiceUsage() {
    return "usage: brindle-offer-service --folder DIR [--port N] [--max-requests N] [--seconds N]\n"
           "\n"
           "Serves the files below DIR over plain HTTP on 127.0.0.1 (GET only), as a\n"
           "local stand-in for the offer service. Prints the base address, then serves\n"
           "until it has answered N requests (default 1000) or N seconds have passed\n"
           "(default 600, at most 86400).\n"
           "\n"
           "  --folder DIR        the folder to serve; nothing outside it is handed out\n"
           "  --port N            the port on 127.0.0.1 (default 0: a free one)\n"
           "  --max-requests N    stop after N requests\n"
           "  --seconds N         stop after N seconds\n"
           "  --help              this text\n";
}

}  // namespace brindle::offer_service
