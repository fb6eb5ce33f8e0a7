#include "base/terminal_text.h"

namespace brindle {

namespace {

constexpr char16_t kBel = 0x07;
constexpr char16_t kEsc = 0x1B;
constexpr char16_t kDcs = 0x90;
constexpr char16_t kSos = 0x98;
constexpr char16_t kCsi = 0x9B;
constexpr char16_t kSt = 0x9C;
constexpr char16_t kOsc = 0x9D;
constexpr char16_t kPm = 0x9E;
constexpr char16_t kApc = 0x9F;

bool in(char16_t c, char16_t low, char16_t high) { return c >= low && c <= high; }

// Past a control sequence's parameters, intermediates and final character,
// from `at` (just after "ESC [" or CSI). A character that cannot belong to
// it ends it and is read as text again.
size_t skip_csi(std::u16string_view text, size_t at) {
    while (at < text.size() && in(text[at], 0x30, 0x3F)) ++at;
    while (at < text.size() && in(text[at], 0x20, 0x2F)) ++at;
    if (at < text.size() && in(text[at], 0x40, 0x7E)) ++at;
    return at;
}

// Past a control string (OSC, DCS, SOS, PM, APC) from `at`: it ends with
// BEL or ST (ESC \ or U+009C). A line feed ends it too, and is kept, so an
// unterminated string cannot swallow the rest of a report.
size_t skip_string(std::u16string_view text, size_t at) {
    for (; at < text.size(); ++at) {
        const char16_t c = text[at];
        if (c == kBel || c == kSt) return at + 1;
        if (c == kEsc && at + 1 < text.size() && text[at + 1] == u'\\') return at + 2;
        if (c == kEsc || c == u'\n') return at;
    }
    return at;
}

bool starts_string(char16_t c) { return c == kDcs || c == kSos || c == kOsc || c == kPm || c == kApc; }

// Past an escape sequence from `at` (just after ESC).
size_t skip_escape(std::u16string_view text, size_t at) {
    if (at == text.size()) return at;
    const char16_t c = text[at];
    if (c == u'[') return skip_csi(text, at + 1);
    if (c == u']' || c == u'P' || c == u'X' || c == u'^' || c == u'_') return skip_string(text, at + 1);
    if (in(c, 0x20, 0x2F)) {
        while (at < text.size() && in(text[at], 0x20, 0x2F)) ++at;
        if (at < text.size() && in(text[at], 0x30, 0x7E)) ++at;
        return at;
    }
    if (in(c, 0x30, 0x7E)) return at + 1;
    return at;
}

}  // namespace

std::u16string strip_terminal_controls(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        const char16_t c = text[at++];
        if (c == kEsc) {
            at = skip_escape(text, at);
        } else if (c == kCsi) {
            at = skip_csi(text, at);
        } else if (starts_string(c)) {
            at = skip_string(text, at);
        } else if ((c < 0x20 && c != u'\t' && c != u'\n') || in(c, 0x7F, 0x9F)) {
            // dropped
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace brindle
