#include <algorithm>

#include "base/text.h"

namespace brindle {

namespace {

// A run of upper-case letters whose lower-case partners sit `delta` units
// away. In an alternating run only every second unit from `first` is an
// upper-case letter and its partner is the unit right after it (delta 1).
// Every run here is a two-way pair, so to_lower undoes to_upper. Letters
// whose partner already has a partner of its own (micro sign, dotless i,
// long s, the Greek symbol forms) keep their own form instead of folding.
struct CaseRun {
    char16_t first;
    char16_t last;
    int32_t delta;
    bool alternating;
};

constexpr CaseRun run(char16_t first, char16_t last, int32_t delta) { return {first, last, delta, false}; }
constexpr CaseRun pairs(char16_t first, char16_t last) { return {first, last, 1, true}; }
constexpr CaseRun pair(char16_t upper, char16_t lower) { return {upper, upper, lower - upper, false}; }

constexpr CaseRun kCaseRuns[] = {
    // Latin-1 Supplement (U+00D7 and U+00F7 are signs, U+00DF has no single
    // upper-case unit).
    run(0x00C0, 0x00D6, 0x20),
    run(0x00D8, 0x00DE, 0x20),
    pair(0x0178, 0x00FF),
    // Latin Extended-A. U+0130/U+0131 (Turkish dotted and dotless i), U+0138
    // and U+0149 stay as they are.
    pairs(0x0100, 0x012E),
    pairs(0x0132, 0x0136),
    pairs(0x0139, 0x0147),
    pairs(0x014A, 0x0176),
    pairs(0x0179, 0x017D),
    // Latin Extended-B.
    pair(0x0181, 0x0253),
    pairs(0x0182, 0x0184),
    pair(0x0186, 0x0254),
    pair(0x0187, 0x0188),
    pair(0x0189, 0x0256),
    pair(0x018A, 0x0257),
    pair(0x018B, 0x018C),
    pair(0x018E, 0x01DD),
    pair(0x018F, 0x0259),
    pair(0x0190, 0x025B),
    pair(0x0191, 0x0192),
    pair(0x0193, 0x0260),
    pair(0x0194, 0x0263),
    pair(0x0196, 0x0269),
    pair(0x0197, 0x0268),
    pair(0x0198, 0x0199),
    pair(0x019C, 0x026F),
    pair(0x019D, 0x0272),
    pair(0x019F, 0x0275),
    pairs(0x01A0, 0x01A4),
    pair(0x01A6, 0x0280),
    pair(0x01A7, 0x01A8),
    pair(0x01A9, 0x0283),
    pair(0x01AC, 0x01AD),
    pair(0x01AE, 0x0288),
    pair(0x01AF, 0x01B0),
    pair(0x01B1, 0x028A),
    pair(0x01B2, 0x028B),
    pairs(0x01B3, 0x01B5),
    pair(0x01B7, 0x0292),
    pair(0x01B8, 0x01B9),
    pair(0x01BC, 0x01BD),
    pair(0x01C4, 0x01C6),
    pair(0x01C7, 0x01C9),
    pair(0x01CA, 0x01CC),
    pairs(0x01CD, 0x01DB),
    pairs(0x01DE, 0x01EE),
    pair(0x01F1, 0x01F3),
    pair(0x01F4, 0x01F5),
    pair(0x01F6, 0x0195),
    pair(0x01F7, 0x01BF),
    pairs(0x01F8, 0x021E),
    pair(0x0220, 0x019E),
    pairs(0x0222, 0x0232),
    pair(0x023B, 0x023C),
    pair(0x023D, 0x019A),
    pair(0x0241, 0x0242),
    pair(0x0243, 0x0180),
    pair(0x0244, 0x0289),
    pair(0x0245, 0x028C),
    pairs(0x0246, 0x024E),
    // Greek and Coptic.
    pairs(0x0370, 0x0372),
    pair(0x0376, 0x0377),
    run(0x03FD, 0x03FF, -0x82),
    pair(0x037F, 0x03F3),
    pair(0x0386, 0x03AC),
    run(0x0388, 0x038A, 0x25),
    pair(0x038C, 0x03CC),
    run(0x038E, 0x038F, 0x3F),
    run(0x0391, 0x03A1, 0x20),
    run(0x03A3, 0x03AB, 0x20),
    pair(0x03CF, 0x03D7),
    pairs(0x03D8, 0x03EE),
    pair(0x03F7, 0x03F8),
    pair(0x03F9, 0x03F2),
    pair(0x03FA, 0x03FB),
    // Cyrillic and Cyrillic Supplement. U+04C0 (palochka) pairs with U+04CF.
    run(0x0400, 0x040F, 0x50),
    run(0x0410, 0x042F, 0x20),
    pairs(0x0460, 0x0480),
    pairs(0x048A, 0x04BE),
    pair(0x04C0, 0x04CF),
    pairs(0x04C1, 0x04CD),
    pairs(0x04D0, 0x052E),
    // Armenian.
    run(0x0531, 0x0556, 0x30),
    // Latin Extended Additional (Vietnamese and others).
    pairs(0x1E00, 0x1E94),
    pairs(0x1EA0, 0x1EFE),
    // Roman numerals and circled Latin letters have case pairs of their own.
    run(0x2160, 0x216F, 0x10),
    run(0x24B6, 0x24CF, 0x1A),
    // Full-width Latin.
    run(0xFF21, 0xFF3A, 0x20),
};

// Units with a simple mapping in one direction only: final sigma upper-cases
// to the ordinary capital sigma, and the title-case digraphs map to both of
// their neighbours, yet nothing maps back to them.
struct OneWay {
    char16_t from;
    char16_t to;
};

constexpr OneWay kUpperOnly[] = {
    {0x03C2, 0x03A3}, {0x01C5, 0x01C4}, {0x01C8, 0x01C7}, {0x01CB, 0x01CA}, {0x01F2, 0x01F1},
};
constexpr OneWay kLowerOnly[] = {
    {0x01C5, 0x01C6}, {0x01C8, 0x01C9}, {0x01CB, 0x01CC}, {0x01F2, 0x01F3},
};

bool in_run(const CaseRun& r, int32_t upper) {
    if (upper < r.first || upper > r.last) return false;
    return !r.alternating || (upper - r.first) % 2 == 0;
}

char16_t one_way(const OneWay* begin, const OneWay* end, char16_t c) {
    const auto* found = std::find_if(begin, end, [c](const OneWay& m) { return m.from == c; });
    return found != end ? found->to : c;
}

}  // namespace

char16_t to_upper(char16_t c) {
    if (c < 0x80) return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 0x20) : c;
    if (c < 0xC0) return c;
    for (const CaseRun& r : kCaseRuns) {
        const int32_t upper = static_cast<int32_t>(c) - r.delta;
        if (in_run(r, upper)) return static_cast<char16_t>(upper);
    }
    return one_way(std::begin(kUpperOnly), std::end(kUpperOnly), c);
}

char16_t to_lower(char16_t c) {
    if (c < 0x80) return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 0x20) : c;
    if (c < 0xC0) return c;
    for (const CaseRun& r : kCaseRuns) {
        if (in_run(r, c)) return static_cast<char16_t>(c + r.delta);
    }
    return one_way(std::begin(kLowerOnly), std::end(kLowerOnly), c);
}

std::u16string to_upper(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out) c = to_upper(c);
    return out;
}

std::u16string to_lower(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out) c = to_lower(c);
    return out;
}

int compare_ignore_case(std::u16string_view a, std::u16string_view b) {
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        if (a[i] == b[i]) continue;
        const char16_t ua = to_upper(a[i]);
        const char16_t ub = to_upper(b[i]);
        if (ua != ub) return ua < ub ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool equals_ignore_case(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() && compare_ignore_case(a, b) == 0;
}

bool starts_with_ignore_case(std::u16string_view text, std::u16string_view prefix) {
    return text.size() >= prefix.size() && compare_ignore_case(text.substr(0, prefix.size()), prefix) == 0;
}

}  // namespace brindle
