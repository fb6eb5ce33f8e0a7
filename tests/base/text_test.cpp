/*
 * Checks the text helpers: UTF-8 and UTF-16 conversion with U+FFFD for bad input, the 1251 and
 * 1252 code pages, text files whose byte order mark picks the encoding, case mapping per UTF-16
 * unit, case-insensitive comparison, and trimming. Most tests are tables of inputs and expected
 * outputs. Some sweep whole ranges instead: every scalar value, every byte, and every BMP unit.
 */
#include "base/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brindle {
namespace {

// Views the string's bytes as uint8_t without copying, for the span-taking decoders; the view is
// valid only while the string lives.
std::span<const uint8_t> text_bytes(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Short name for U+FFFD, the replacement character, used in the expected outputs.
constexpr char16_t R = 0xFFFD;

TEST(Utf8ToUtf16, ValidSequences) {
    const struct {
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"", u""},
        {"plain", u"plain"},
        {"\x7F", u"\x7F"},
        {"\xC2\x80", u"\u0080"},
        {"\xD0\x81\xD1\x91", u"Ёё"},
        {"\xE2\x82\xAC", u"€"},
        {"\xED\x9F\xBF", u"\uD7FF"},  // last code point before the surrogates
        {"\xEE\x80\x80", u"\uE000"},  // first after them
        {"\xEF\xBF\xBF", u"\uFFFF"},
        {"\xF0\x90\x80\x80", u"\U00010000"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const auto& c : cases) EXPECT_EQ(utf8_to_utf16(c.utf8), c.utf16) << c.utf8;
}

// Each maximal ill-formed subsequence becomes exactly one U+FFFD, and the
// byte that ended it is read again as the start of what follows.
TEST(Utf8ToUtf16, InvalidSequences) {
    // For example, E2 82 followed by "a": E2 82 is a valid start of a 3-byte form that "a" cannot
    // continue, so E2 82 becomes one R and "a" is read again. In E0 80 AF, by contrast, 80 cannot
    // follow E0, so each byte becomes its own R.
    const struct {
        const char* what;
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"stray continuation", "\x80", {R}},
        {"stray continuations", "a\x80\xBF" "b", {u'a', R, R, u'b'}},
        {"invalid lead bytes", "\xC0\xC1\xF5\xFE\xFF", {R, R, R, R, R}},
        {"overlong 2-byte", "\xC0\xAF", {R, R}},
        {"overlong 3-byte", "\xE0\x80\xAF", {R, R, R}},
        {"overlong 4-byte", "\xF0\x80\x80\xAF", {R, R, R, R}},
        {"encoded surrogate", "\xED\xA0\x80", {R, R, R}},
        {"encoded surrogate pair", "\xED\xA0\xBD\xED\xB8\x80", {R, R, R, R, R, R}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
        {"5-byte form", "\xF8\x88\x80\x80\x80", {R, R, R, R, R}},
        {"truncated 2-byte at end", "\xC3", {R}},
        {"truncated 3-byte at end", "x\xE2\x82", {u'x', R}},
        {"truncated 4-byte at end", "\xF0\x9F\x98", {R}},
        {"truncated then ASCII", "\xE2\x82" "a", {R, u'a'}},
        {"truncated then valid", "\xF0\x9F\x98\xC3\xA9", {R, u'é'}},
        {"lead then lead", "\xC3\xC3\xA9", {R, u'é'}},
        {"mixed", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
         {u'a', R, R, R, u'b', R, u'c', R, R, u'd'}},
    };
    for (const auto& c : cases) EXPECT_EQ(utf8_to_utf16(c.utf8), c.utf16) << c.what;
}

// A high surrogate not followed by a low one, or a low one without a high before it, becomes one
// U+FFFD. In "high then high then low", only the first high is lone; the second pairs with the
// low.
TEST(Utf16ToUtf8, UnpairedSurrogatesBecomeReplacement) {
    const std::string r = "\xEF\xBF\xBD";
    const struct {
        const char* what;
        std::u16string utf16;
        std::string utf8;
    } cases[] = {
        {"pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
        {"high at end", {u'a', 0xD83D}, "a" + r},
        {"lone low", {0xDE00, u'b'}, r + "b"},
        {"high then ASCII", {0xD83D, u'x'}, r + "x"},
        {"high then high then low", {0xD83D, 0xD83D, 0xDE00}, r + "\xF0\x9F\x98\x80"},
        {"reversed pair", {0xDE00, 0xD83D}, r + r},
    };
    for (const auto& c : cases) EXPECT_EQ(utf16_to_utf8(c.utf16), c.utf8) << c.what;
}

// Every scalar value survives UTF-16 -> UTF-8 -> UTF-16.
TEST(Utf16ToUtf8, RoundTripsEveryScalarValue) {
    std::u16string all;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        if (c < 0x10000) {
            all.push_back(static_cast<char16_t>(c));
        } else {
            // For example, U+1F600 minus 0x10000 is 0xF600. Shifting right by 10 gives 0x3D, so
            // the high unit is D83D; the low 10 bits are 0x200, so the low unit is DE00.
            all.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            all.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        }
    }
    const std::string utf8 = utf16_to_utf8(all);
    // 0x80 one-byte values, 0x780 two-byte values (U+0080 to U+07FF), the three-byte range U+0800
    // to U+FFFF less the 0x800 surrogates, and 0x100000 supplementary values of four bytes.
    EXPECT_EQ(utf8.size(), 0x80u * 1 + 0x780u * 2 + (0x10000u - 0x800u - 0x800u) * 3 + 0x100000u * 4);
    EXPECT_EQ(utf8_to_utf16(utf8), all);
}

// Undefined 1252 slots decode to the C1 code point of the same number. 65001 is UTF-8, so a stray
// 80 gives U+FFFD, and an unknown page such as 437 decodes as 1252.
TEST(CodePage, DecodesKnownBytes) {
    const struct {
        uint32_t code_page;
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {1252, "A\x80\x9F\xE9\xFF", u"A€Ÿéÿ"},
        {1252, "\x81\x8D\x8F\x90\x9D", u"\u0081\u008D\u008F\u0090\u009D"},  // undefined slots
        {1251, "\xA8\xB8\xC0\xDF\xE0\xFF", u"ЁёАЯая"},
        {1251, "\x80\x88\xA5\xB9\x98", u"Ђ€Ґ№\u0098"},
        {65001, "\xD0\xAF\x80", u"Я\uFFFD"},
        {437, "\x80\xE9", u"€é"},  // unknown code pages read as 1252
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decode_code_page(text_bytes(c.bytes), c.code_page), c.text) << c.code_page << ": " << c.bytes;
    }
}

TEST(CodePage, EveryByteRoundTrips) {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    for (uint32_t cp : {1251u, 1252u}) {
        // Every byte gives exactly one unit, and encoding gives the same byte back, including the
        // undefined slots such as 0x98 in 1251.
        const std::u16string text = decode_code_page(text_bytes(all), cp);
        ASSERT_EQ(text.size(), 256u);
        EXPECT_EQ(encode_code_page(text, cp), all) << cp;
    }
}

TEST(CodePage, UnencodableBecomesQuestionMark) {
    const struct {
        uint32_t code_page;
        std::u16string text;
        std::string bytes;
    } cases[] = {
        {1252, u"Жé", "?\xE9"},
        {1251, u"Жé€", "\xC6?\x88"},
        {1252, u"ā\u4E2D", "??"},
        {1252, u"[\U0001F600]", "[?]"},    // a surrogate pair is one character
        {1251, {u'a', 0xD83D, u'b'}, "a?b"},  // a lone surrogate too
        {65001, u"Жé", "\xD0\x96\xC3\xA9"},
        {866, u"é€Ж", "\xE9\x80?"},  // unknown code pages write as 1252
    };
    for (const auto& c : cases) EXPECT_EQ(encode_code_page(c.text, c.code_page), c.bytes) << c.code_page;
}

TEST(TextFile, DetectsByteOrderMark) {
    const struct {
        const char* what;
        std::string bytes;
        TextEncoding fallback;
        std::u16string text;
        TextEncoding encoding;
        size_t bom_size;
    } cases[] = {
        {"UTF-8 mark", "\xEF\xBB\xBF\xD0\xAF", TextEncoding::CodePage, u"Я", TextEncoding::Utf8, 3},
        {"UTF-16LE mark", std::string("\xFF\xFE\x2F\x04" "a\0", 6), TextEncoding::Utf8, u"Яa", TextEncoding::Utf16LE, 2},
        {"UTF-16BE mark", std::string("\xFE\xFF\x04\x2F\0a", 6), TextEncoding::Utf8, u"Яa", TextEncoding::Utf16BE, 2},
        {"mark only", "\xEF\xBB\xBF", TextEncoding::CodePage, u"", TextEncoding::Utf8, 3},
        {"odd UTF-16 tail", std::string("\xFF\xFE" "a\0b", 5), TextEncoding::CodePage, {u'a', R}, TextEncoding::Utf16LE, 2},
        {"partial UTF-8 mark", "\xEF\xBB", TextEncoding::CodePage, u"п»", TextEncoding::None, 0},
        {"no mark, code page", "\xC0\xFF", TextEncoding::CodePage, u"Ая", TextEncoding::None, 0},
        {"no mark, none", "\xC0\xFF", TextEncoding::None, u"Ая", TextEncoding::None, 0},
        {"no mark, UTF-8", "\xD0\xAF", TextEncoding::Utf8, u"Я", TextEncoding::None, 0},
        {"no mark, UTF-16LE", std::string("a\0", 2), TextEncoding::Utf16LE, u"a", TextEncoding::None, 0},
        {"no mark, UTF-16BE", std::string("\0a", 2), TextEncoding::Utf16BE, u"a", TextEncoding::None, 0},
        {"empty", "", TextEncoding::Utf8, u"", TextEncoding::None, 0},
    };
    for (const auto& c : cases) {
        const DecodedText d = decode_text_file(text_bytes(c.bytes), c.fallback, 1251);
        EXPECT_EQ(d.text, c.text) << c.what;
        EXPECT_EQ(d.encoding, c.encoding) << c.what;
        EXPECT_EQ(d.bom_size, c.bom_size) << c.what;
    }
}

TEST(TextFile, EncodesWithMarkAndRoundTrips) {
    const std::u16string text = u"Ёж\r\n€";
    const struct {
        TextEncoding encoding;
        std::string bytes;
    } cases[] = {
        {TextEncoding::Utf8, "\xEF\xBB\xBF\xD0\x81\xD0\xB6\r\n\xE2\x82\xAC"},
        {TextEncoding::Utf16LE, std::string("\xFF\xFE\x01\x04\x36\x04\r\0\n\0\xAC\x20", 12)},
        {TextEncoding::Utf16BE, std::string("\xFE\xFF\x04\x01\x04\x36\0\r\0\n\x20\xAC", 12)},
        {TextEncoding::CodePage, "\xA8\xE6\r\n\x88"},
        {TextEncoding::None, "\xA8\xE6\r\n\x88"},
    };
    for (const auto& c : cases) {
        const std::string bytes = encode_text_file(text, c.encoding, 1251);
        EXPECT_EQ(bytes, c.bytes) << static_cast<int>(c.encoding);
        EXPECT_EQ(decode_text_file(text_bytes(bytes), TextEncoding::CodePage, 1251).text, text);
    }
}

TEST(TextCase, SingleUnits) {
    const struct {
        char16_t c;
        char16_t upper;
        char16_t lower;
    } cases[] = {
        {u'a', u'A', u'a'},         {u'Z', u'Z', u'z'},         {u'5', u'5', u'5'},
        {u'@', u'@', u'@'},         {u'[', u'[', u'['},         {u'é', u'É', u'é'},
        {u'Þ', u'Þ', u'þ'},         {u'ÿ', u'Ÿ', u'ÿ'},         {u'Ÿ', u'Ÿ', u'ÿ'},
        {u'ß', u'ß', u'ß'},         {u'×', u'×', u'×'},         {u'÷', u'÷', u'÷'},
        {u'µ', u'µ', u'µ'},         {u'ł', u'Ł', u'ł'},         {u'Ž', u'Ž', u'ž'},
        {u'ǅ', u'Ǆ', u'ǆ'},         {u'ё', u'Ё', u'ё'},         {u'Ё', u'Ё', u'ё'},
        {u'я', u'Я', u'я'},         {u'Я', u'Я', u'я'},         {u'ґ', u'Ґ', u'ґ'},
        {u'ђ', u'Ђ', u'ђ'},         {u'ӏ', u'Ӏ', u'ӏ'},         {u'ӑ', u'Ӑ', u'ӑ'},
        {u'α', u'Α', u'α'},         {u'Ω', u'Ω', u'ω'},         {u'ά', u'Ά', u'ά'},
        {u'ς', u'Σ', u'ς'},         {u'σ', u'Σ', u'σ'},         {u'ա', u'Ա', u'ա'},
        {u'ｚ', u'Ｚ', u'ｚ'},       {u'ệ', u'Ệ', u'ệ'},         {u'中', u'中', u'中'},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(to_upper(c.c), c.upper) << static_cast<int>(c.c);
        EXPECT_EQ(to_lower(c.c), c.lower) << static_cast<int>(c.c);
    }
}

// The pairs must be consistent across the whole BMP: a letter that changes
// maps back to itself, and no lower-case letter is claimed by two capitals.
TEST(TextCase, MappingsAreInverse) {
    // Units whose mapping does not come back to them: final sigma and the title-case digraphs.
    // These are skipped below.
    const std::u16string one_way = u"ςǅǈǋǲ";
    for (uint32_t i = 0; i < 0x10000; ++i) {
        const auto c = static_cast<char16_t>(i);
        if (one_way.find(c) != std::u16string::npos) continue;
        const char16_t up = to_upper(c);
        const char16_t low = to_lower(c);
        // A unit that has a different upper form must already be its own lower form, and the upper
        // form must lower back to it.
        if (up != c) {
            EXPECT_EQ(to_lower(up), c) << std::hex << i;
            EXPECT_EQ(low, c) << std::hex << i;
        }
        // Likewise, a unit with a different lower form must be the upper form of that lower form.
        if (low != c) {
            EXPECT_EQ(to_upper(low), c) << std::hex << i;
        }
    }
}

TEST(TextCase, Strings) {
    EXPECT_EQ(to_upper(u"Gta Сан-Андреас ёлка"), u"GTA САН-АНДРЕАС ЁЛКА");
    // Strings map unit by unit, so ß stays as it is here too.
    EXPECT_EQ(to_lower(u"GTA САН-АНДРЕАС ЁЛКА ß"), u"gta сан-андреас ёлка ß");

    EXPECT_TRUE(equals_ignore_case(u"Привет, World", u"пРИВЕТ, wORLD"));
    EXPECT_TRUE(equals_ignore_case(u"", u""));
    EXPECT_FALSE(equals_ignore_case(u"abc", u"abcd"));
    // No folding beyond case: е and ё differ.
    EXPECT_FALSE(equals_ignore_case(u"е", u"ё"));

    const struct {
        std::u16string a;
        std::u16string b;
        int sign;
    } compares[] = {
        {u"abc", u"ABC", 0}, {u"abc", u"ABD", -1}, {u"b", u"A", 1},   {u"ab", u"ABC", -1},
        {u"", u"a", -1},     {u"я", u"Я", 0},
        {u"_", u"a", 1},  // upper-case forms compare: '_' (5F) sorts after 'A' (41)
    };
    for (const auto& c : compares) {
        const int r = compare_ignore_case(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign);
        const int back = compare_ignore_case(c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.sign);
    }

    EXPECT_TRUE(starts_with_ignore_case(u"MOD_Description", u"mod_"));
    // An empty prefix always matches; a prefix longer than the text never does.
    EXPECT_TRUE(starts_with_ignore_case(u"anything", u""));
    EXPECT_FALSE(starts_with_ignore_case(u"mo", u"mod"));
    EXPECT_FALSE(starts_with_ignore_case(u"xmod", u"mod"));
}

TEST(Trim, BlanksAndControls) {
    const struct {
        std::u16string in;
        std::u16string out;
    } cases[] = {
        {u"", u""},
        {u"   ", u""},
        {u"a", u"a"},
        {u" \t a b \r\n", u"a b"},
        {std::u16string(u"\0x\0", 3), u"x"},
        {u"\u00A0x\u00A0", u"\u00A0x\u00A0"},  // no-break space is above U+0020
    };
    for (const auto& c : cases) EXPECT_EQ(trim(c.in), c.out);
}

}  // namespace
}  // namespace brindle
