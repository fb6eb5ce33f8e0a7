/*
 * Percent-encodes text as UTF-8, keeping letters, digits and ~ . _ - ( ) and writing every other
 * byte as %XX with capital hex digits.
 */
#include "app/url_encode.h"

#include "base/text.h"

namespace brindle {

namespace {

bool kept(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
        case '~':
        case '.':
        case '_':
        case '-':
        case '(':
        case ')':
            return true;
        default:
            return false;
    }
}

}  // namespace

std::u16string UrlEncode(std::u16string_view text) {
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    std::u16string out;
    // Encoding byte by byte turns a non-ASCII character into several escapes, e.g. "é" gives
    // "%C3%A9", and a space gives "%20".
    for (char byte : utf16_to_utf8(text)) {
        auto c = static_cast<unsigned char>(byte);
        if (kept(c)) {
            out.push_back(static_cast<char16_t>(c));
        } else {
            out.push_back(u'%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0F]);
        }
    }
    return out;
}

}  // namespace brindle
