#include "platform/windows_command_line.h"

namespace brindle {

namespace {

bool needs_quotes(std::u16string_view argument) {
    if (argument.empty()) return true;
    return argument.find_first_of(u" \t\n\v\"") != std::u16string_view::npos;
}

}  // namespace

std::u16string quote_windows_argument(std::u16string_view argument) {
    if (!needs_quotes(argument)) return std::u16string(argument);
    std::u16string quoted(1, u'"');
    size_t backslashes = 0;
    for (const char16_t c : argument) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        if (c == u'"') {
            // 2n+1 backslashes and the quote: n literal backslashes, then a
            // literal quote.
            quoted.append(backslashes * 2 + 1, u'\\');
        } else {
            quoted.append(backslashes, u'\\');
        }
        backslashes = 0;
        quoted += c;
    }
    // Before the closing quote every backslash must be doubled, or the last
    // one would escape it.
    quoted.append(backslashes * 2, u'\\');
    quoted += u'"';
    return quoted;
}

std::u16string build_windows_command_line(std::span<const std::u16string> arguments) {
    std::u16string line;
    for (const auto& argument : arguments) {
        if (!line.empty()) line += u' ';
        line += quote_windows_argument(argument);
    }
    return line;
}

}  // namespace brindle
