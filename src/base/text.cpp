/*
 * Converts text between UTF-8 bytes, in-memory UTF-16 strings and UTF-16 byte streams of either
 * byte order, and turns whole files into text and back. decode_text_file looks for a byte-order
 * mark, strips it and sends the body to the matching decoder, or to decode_code_page when no mark
 * is found and the fallback asks for one. encode_text_file reverses this, writing the mark before
 * the body. Each helper appends to or returns its own string, so the functions can be called in
 * any order and share no state.
 */
#include "base/text.h"

#include <initializer_list>

namespace brindle {

namespace {

// Written once for each undecodable UTF-8 unit, for an odd trailing UTF-16 byte, and for each
// unpaired surrogate converted to UTF-8.
constexpr char16_t kReplacement = 0xFFFD;

bool is_high_surrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool is_low_surrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The well-formed UTF-8 byte sequences, keyed by lead byte. Only the second
// byte's range varies: narrowing it is what rules out overlongs (E0, F0),
// surrogates (ED) and code points above U+10FFFF (F4). Later bytes are
// always 80..BF.
struct LeadRule {
    int length;  // 0: the byte cannot start a sequence
    uint8_t second_min;
    uint8_t second_max;
};

// Bytes 80..BF, C0, C1 and F5..FF get length 0, because continuation bytes cannot start a sequence
// and C0/C1 could only begin overlong forms. For example, E0 followed by 80 would spell a code
// point below U+0800 in three bytes, so the minimum second byte for E0 is A0.
LeadRule lead_rule(uint8_t b) {
    if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
    if (b == 0xE0) return {3, 0xA0, 0xBF};
    if (b == 0xED) return {3, 0x80, 0x9F};
    if (b >= 0xE1 && b <= 0xEF) return {3, 0x80, 0xBF};
    if (b == 0xF0) return {4, 0x90, 0xBF};
    if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
    if (b == 0xF4) return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

void append_utf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
    } else {
        // For example, U+1F600 minus 0x10000 is 0xF600, which splits into the high unit D800+0x3D
        // = D83D and the low unit DC00+0x200 = DE00.
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
}

// No surrogate code point reaches this from utf16_to_utf8, which replaces unpaired surrogates
// before the call.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::u16string decode_utf16(std::span<const uint8_t> bytes, bool big_endian) {
    std::u16string out;
    out.reserve(bytes.size() / 2 + 1);
    size_t i = 0;
    // Because i never passes the size, the subtraction cannot wrap. Units are copied as they are,
    // so unpaired surrogates pass through unchecked.
    for (; bytes.size() - i >= 2; i += 2) {
        const uint8_t lo = big_endian ? bytes[i + 1] : bytes[i];
        const uint8_t hi = big_endian ? bytes[i] : bytes[i + 1];
        out.push_back(static_cast<char16_t>(lo | (hi << 8)));
    }
    if (i < bytes.size()) out.push_back(kReplacement);
    return out;
}

// Appends to out and leaves any byte-order mark already written there untouched.
void encode_utf16(std::string& out, std::u16string_view text, bool big_endian) {
    out.reserve(out.size() + text.size() * 2);
    for (char16_t c : text) {
        const auto lo = static_cast<char>(c & 0xFF);
        const auto hi = static_cast<char>(c >> 8);
        out.push_back(big_endian ? hi : lo);
        out.push_back(big_endian ? lo : hi);
    }
}

bool starts_with(std::span<const uint8_t> bytes, std::initializer_list<uint8_t> mark) {
    // A span shorter than the mark cannot match, and this check keeps the loop within bounds.
    if (bytes.size() < mark.size()) return false;
    size_t i = 0;
    for (uint8_t m : mark) {
        if (bytes[i++] != m) return false;
    }
    return true;
}

}  // namespace

// Follows the Unicode "maximal subpart" practice: a lead byte plus as many
// continuation bytes as still fit a well-formed sequence form one unit of
// damage and become one U+FFFD; the byte that broke the sequence is then
// read afresh, so a valid character after a cut-off one is never lost.
std::u16string utf8_to_utf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        const auto lead = static_cast<uint8_t>(text[i]);
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        const LeadRule rule = lead_rule(lead);
        // A byte that cannot lead a sequence, such as a stray continuation byte, is one unit of
        // damage on its own.
        if (rule.length == 0) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        // Keeps only the payload bits of the lead byte: 0x1F for 2 bytes, 0x0F for 3 and 0x07 for
        // 4. For example, C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
        char32_t c = lead & (0x7F >> rule.length);
        size_t used = 1;
        bool complete = true;
        for (; used < static_cast<size_t>(rule.length); ++used) {
            if (i + used >= n) {
                complete = false;
                break;
            }
            const auto b = static_cast<uint8_t>(text[i + used]);
            // Only the second byte uses the narrowed range from lead_rule. Every later byte
            // accepts 80..BF.
            const uint8_t min = used == 1 ? rule.second_min : 0x80;
            const uint8_t max = used == 1 ? rule.second_max : 0xBF;
            if (b < min || b > max) {
                complete = false;
                break;
            }
            c = (c << 6) | (b & 0x3F);
        }
        if (complete) {
            append_utf16(out, c);
        } else {
            out.push_back(kReplacement);
        }
        // On a break, used stops at the byte that failed and does not consume it. For example, E2
        // 82 41 gives one U+FFFD and then 'A'. Input cut off at the end consumes only the bytes
        // that are present.
        i += used;
    }
    return out;
}

std::string utf16_to_utf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size() * 3 / 2);
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (is_high_surrogate(c) && i + 1 < text.size() && is_low_surrogate(text[i + 1])) {
            // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            const char32_t cp = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            append_utf8(out, cp);
            ++i;
        } else if (is_high_surrogate(c) || is_low_surrogate(c)) {
            append_utf8(out, kReplacement);
        } else {
            append_utf8(out, c);
        }
    }
    return out;
}

DecodedText decode_text_file(std::span<const uint8_t> bytes, TextEncoding fallback, uint32_t code_page) {
    DecodedText result;
    // UTF-8 is tested first. The two UTF-16 marks differ in their first byte, so at most one of
    // them can match.
    if (starts_with(bytes, {0xEF, 0xBB, 0xBF})) {
        result.encoding = TextEncoding::Utf8;
        result.bom_size = 3;
    } else if (starts_with(bytes, {0xFF, 0xFE})) {
        result.encoding = TextEncoding::Utf16LE;
        result.bom_size = 2;
    } else if (starts_with(bytes, {0xFE, 0xFF})) {
        result.encoding = TextEncoding::Utf16BE;
        result.bom_size = 2;
    }
    // bom_size stays 0 when no mark was found, so the whole input becomes the body.
    const auto body = bytes.subspan(result.bom_size);
    // result.encoding stays None when no mark was found, even though the fallback decided how to
    // decode.
    const TextEncoding used = result.encoding != TextEncoding::None ? result.encoding : fallback;
    switch (used) {
        case TextEncoding::Utf8:
            result.text = utf8_to_utf16(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
            break;
        case TextEncoding::Utf16LE:
            result.text = decode_utf16(body, false);
            break;
        case TextEncoding::Utf16BE:
            result.text = decode_utf16(body, true);
            break;
        case TextEncoding::None:
        case TextEncoding::CodePage:
            result.text = decode_code_page(body, code_page);
            break;
    }
    return result;
}

std::string encode_text_file(std::u16string_view text, TextEncoding encoding, uint32_t code_page) {
    std::string out;
    switch (encoding) {
        case TextEncoding::Utf8:
            // Only the Unicode encodings get a mark, which decode_text_file recognises and strips
            // again.
            out = "\xEF\xBB\xBF";
            out += utf16_to_utf8(text);
            break;
        case TextEncoding::Utf16LE:
            out = "\xFF\xFE";
            encode_utf16(out, text, false);
            break;
        case TextEncoding::Utf16BE:
            out = "\xFE\xFF";
            encode_utf16(out, text, true);
            break;
        case TextEncoding::None:
        case TextEncoding::CodePage:
            out = encode_code_page(text, code_page);
            break;
    }
    return out;
}

std::u16string_view trim(std::u16string_view text) {
    // The result is a view into text, so the caller's string must outlive it. Input made only of
    // characters up to U+0020 gives an empty view.
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && text[begin] <= u' ') ++begin;
    while (end > begin && text[end - 1] <= u' ') --end;
    return text.substr(begin, end - begin);
}

}  // namespace brindle
