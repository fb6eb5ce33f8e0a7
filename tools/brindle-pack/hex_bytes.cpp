/*
 * Parses hexadecimal manifest text into bytes. parse_hex_bytes walks the text once, skips blanks
 * between bytes and reads each byte as two adjacent digits. digit_value maps a character to 0–15,
 * or -1 for anything else, and bad_character builds the error. Positions in errors count from
 * zero.
 */
#include "brindle-pack/hex_bytes.h"

#include <string>

namespace brindle::pack {

namespace {

int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

Error bad_character(std::string_view text, size_t at) {
    // Printable ASCII is shown in quotes; control characters and bytes of 0x80 and above are shown
    // by value, so the UTF-8 byte 0xC3 reads "byte 195".
    std::string shown = static_cast<unsigned char>(text[at]) < 0x80 && text[at] >= ' '
                            ? "'" + std::string(1, text[at]) + "'"
                            : "byte " + std::to_string(static_cast<unsigned char>(text[at]));
    return make_error("not a hexadecimal digit: " + shown + " at position " + std::to_string(at));
}

}  // namespace

Expected<std::vector<uint8_t>> parse_hex_bytes(std::string_view text) {
    std::vector<uint8_t> bytes;
    // Every byte takes two characters, so half the text length is an upper bound.
    bytes.reserve(text.size() / 2);
    size_t i = 0;
    while (i < text.size()) {
        if (is_blank(text[i])) {
            ++i;
            continue;
        }
        const int high = digit_value(text[i]);
        if (high < 0) return bad_character(text, i);
        // A byte's two digits stay together: "0 A" is a mistake, not 0x0A.
        if (i + 1 == text.size() || is_blank(text[i + 1])) {
            // Reported at the lone digit: "0A 1" fails at position 3.
            return make_error("odd digit at position " + std::to_string(i) + ": every byte takes two digits");
        }
        const int low = digit_value(text[i + 1]);
        if (low < 0) return bad_character(text, i + 1);
        // "0A" gives 0*16 + 10 = 10.
        bytes.push_back(static_cast<uint8_t>(high * 16 + low));
        i += 2;
    }
    return bytes;
}

}  // namespace brindle::pack
