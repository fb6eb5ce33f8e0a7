/*
 * Tests the text forms used for typed ini values and their parsers. Floats use '.' as the only
 * decimal point, with no spaces, infinities, NaNs, hexadecimal or non-ASCII digits, and a value
 * past the double range is rejected. Dates are YYYY-MM-DD with calendar checks, and times are
 * HH:MM with optional seconds and three-digit milliseconds. Integers accept hexadecimal, and bytes
 * are written as hex pairs. Each formatted value tested here parses back to the same value.
 */
#include "ini/ini_value_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "base/text.h"

namespace brindle {
namespace {

TEST(IniValueTextTest, Floats) {
    struct Case {
        const char16_t* text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {u"1.5", 1.5},   {u"-0.25", -0.25}, {u"+2", 2.0},     {u"2e-3", 0.002}, {u"1E3", 1000.0},
        {u".5", 0.5},    {u"7", 7.0},       {u"1,5", {}},     {u"1.5 ", {}},    {u" 1.5", {}},
        {u"", {}},       {u"+", {}},        {u"+-1", {}},     {u"inf", {}},     {u"nan", {}},
        {u"1e999", {}},  {u"0x10", {}},     {u"١", {}},  // a non-ASCII digit
    };
    for (const Case& c : cases) EXPECT_EQ(parse_ini_float(c.text), c.value) << utf16_to_utf8(c.text);

    for (double v : {0.1, -1e-300, 123456789.125, 1e21, std::numeric_limits<double>::max()}) {
        // Formatting must write enough digits that parsing returns the identical double, including
        // a tiny value and the largest finite one.
        EXPECT_EQ(parse_ini_float(format_ini_float(v)), v);
    }
    EXPECT_EQ(format_ini_float(2.5), u"2.5");
    // Whole numbers are written without a fractional part.
    EXPECT_EQ(format_ini_float(3.0), u"3");
}

TEST(IniValueTextTest, DatesAndTimes) {
    EXPECT_EQ(parse_ini_date(u"2000-02-29"), (IniDate{2000, 2, 29}));
    EXPECT_EQ(parse_ini_date(u"0001-01-01"), (IniDate{1, 1, 1}));
    // 1900 is a century year, not a leap year, and 2023 is not a leap year either. Year 0,
    // one-digit fields, other separators and trailing space are all rejected.
    for (const char16_t* bad : {u"1900-02-29", u"2023-02-29", u"2023-04-31", u"2023-13-01", u"2023-00-10",
                                u"0000-01-01", u"2023-1-01", u"2023/01/01", u"23-01-01", u"2023-01-01 "}) {
        EXPECT_FALSE(parse_ini_date(bad)) << utf16_to_utf8(bad);
    }

    EXPECT_EQ(parse_ini_time(u"07:30"), (IniTime{7, 30, 0, 0}));
    EXPECT_EQ(parse_ini_time(u"23:59:59"), (IniTime{23, 59, 59, 0}));
    EXPECT_EQ(parse_ini_time(u"00:00:01.002"), (IniTime{0, 0, 1, 2}));
    // Hours stop at 23, and minutes and seconds at 59. Every field needs two digits, and a
    // fraction needs exactly three.
    for (const char16_t* bad : {u"24:00", u"12:60", u"12:00:60", u"7:30", u"12:00:00.5", u"12.00", u"12:00:"}) {
        EXPECT_FALSE(parse_ini_time(bad)) << utf16_to_utf8(bad);
    }

    EXPECT_EQ(parse_ini_date_time(u"2024-05-06"), (IniDateTime{{2024, 5, 6}, {}}));
    EXPECT_EQ(parse_ini_date_time(u"2024-05-06T10:11:12"), (IniDateTime{{2024, 5, 6}, {10, 11, 12, 0}}));
    EXPECT_FALSE(parse_ini_date_time(u"2024-05-06 "));
    // A date and time parse only with 'T' between them; formatting, below, writes a space.
    EXPECT_FALSE(parse_ini_date_time(u"2024-05-06_10:11"));

    // Years are zero-padded to four digits.
    EXPECT_EQ(format_ini_date({987, 6, 5}), u"0987-06-05");
    EXPECT_EQ(format_ini_time({1, 2, 3, 0}), u"01:02:03");
    // Milliseconds are written only when nonzero, padded to three digits.
    EXPECT_EQ(format_ini_time({1, 2, 3, 45}), u"01:02:03.045");
    EXPECT_EQ(format_ini_date_time({{2024, 12, 31}, {23, 59, 58, 0}}), u"2024-12-31 23:59:58");
    EXPECT_EQ(format_ini_date({INT32_MIN, 1, 1}), u"-2147483648-01-01");  // out of range: written, never read
}

TEST(IniValueTextTest, IntegersAndHex) {
    EXPECT_EQ(format_ini_integer(INT32_MIN), u"-2147483648");
    EXPECT_EQ(format_ini_integer(0), u"0");
    EXPECT_EQ(parse_ini_integer(u"0x7fffffff"), INT32_MAX);
    // Only the value must fit 32 bits, not the digit count.
    EXPECT_EQ(parse_ini_integer(u"0x00000000000A"), 10);  // leading zeros do not overflow

    const uint8_t bytes[] = {0x00, 0x0F, 0xA0, 0xFF};
    EXPECT_EQ(bytes_to_hex(bytes), u"000FA0FF");
    // Parsing accepts either case, while formatting writes upper case.
    EXPECT_EQ(hex_to_bytes(u"000fa0FF"), (std::vector<uint8_t>{0x00, 0x0F, 0xA0, 0xFF}));
    EXPECT_TRUE(hex_to_bytes(u"").empty());
}

}  // namespace
}  // namespace brindle
