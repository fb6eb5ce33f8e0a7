/*
 * Turns bytes into two lower-case hexadecimal digits each and parses such text back, accepting
 * digits of either case.
 */
#include "offers/hex_text.h"

namespace brindle::offers {

namespace {

int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string encode_hex(std::span<const uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        // High nibble first: the byte 0x3c gives "3c".
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

Expected<std::vector<uint8_t>> decode_hex(std::string_view text, std::string_view what) {
    // Checked first so that the loop may always read text[i + 1]; an empty text gives an empty
    // vector.
    if (text.size() % 2 != 0) return make_error(std::string(what) + ": odd number of hexadecimal digits");
    std::vector<uint8_t> out;
    out.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2) {
        const int hi = digit_value(text[i]);
        const int lo = digit_value(text[i + 1]);
        if (hi < 0 || lo < 0) return make_error(std::string(what) + ": not a hexadecimal digit");
        // The digits 'a' and 'F' give 10 * 16 + 15 = 175.
        out.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    return out;
}

}  // namespace brindle::offers
