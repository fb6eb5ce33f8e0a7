/*
 * Reads one line of standard input as UTF-8 and returns it as UTF-16, dropping every carriage
 * return in it.
 */
#include <cstdio>
#include <optional>
#include <string>

#include "base/text.h"
#include "common/native_program.h"

namespace brindle {

std::optional<std::u16string> read_utf8_input_line() {
    std::string line;
    for (int c = std::getc(stdin); c != EOF; c = std::getc(stdin)) {
        if (c == '\n') return utf8_to_utf16(line);
        if (c != '\r') line.push_back(static_cast<char>(c));
    }
    // An unterminated last line is still returned; nullopt means end of input with nothing read.
    if (line.empty()) return std::nullopt;
    return utf8_to_utf16(line);
}

}  // namespace brindle
