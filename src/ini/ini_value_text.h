#pragma once
// The text forms of typed ini values. There is no system locale to ask, so
// numbers, dates and times use one fixed, locale-independent format:
//
//   integer   decimal with an optional sign ("-12"), or "0x"/"0X" and up
//             to 32 bits of hexadecimal ("0x1F"; "0xFFFFFFFF" is -1)
//   float     "." as decimal separator, optional exponent ("1.5", "2e-3");
//             written as the shortest text that reads back the same value
//   date      "YYYY-MM-DD"
//   time      "HH:MM:SS", with ".mmm" when there are milliseconds; reading
//             also accepts "HH:MM"
//   date-time the date, a blank and the time; reading also accepts "T" for
//             the blank, or the date alone (midnight)
//   binary    two upper-case hexadecimal digits per byte, no separators
//
// Parsers take the whole text: leading or trailing characters fail them.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brindle {

struct IniDate {
    int year = 1;  // 1..9999
    int month = 1;
    int day = 1;
    friend bool operator==(const IniDate&, const IniDate&) = default;
};

struct IniTime {
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    friend bool operator==(const IniTime&, const IniTime&) = default;
};

struct IniDateTime {
    IniDate date;
    IniTime time;
    friend bool operator==(const IniDateTime&, const IniDateTime&) = default;
};

std::optional<int32_t> parse_ini_integer(std::u16string_view text);
std::u16string format_ini_integer(int32_t value);

// Only finite values; "inf" and "nan" do not parse.
std::optional<double> parse_ini_float(std::u16string_view text);
std::u16string format_ini_float(double value);

std::optional<IniDate> parse_ini_date(std::u16string_view text);
std::optional<IniTime> parse_ini_time(std::u16string_view text);
std::optional<IniDateTime> parse_ini_date_time(std::u16string_view text);
// Fields out of range are written as they are; they do not read back.
std::u16string format_ini_date(const IniDate& date);
std::u16string format_ini_time(const IniTime& time);
std::u16string format_ini_date_time(const IniDateTime& value);

std::u16string bytes_to_hex(std::span<const uint8_t> bytes);
// Decodes pairs of hexadecimal digits (either case) up to the first pair
// that is not one, or a lone last digit.
std::vector<uint8_t> hex_to_bytes(std::u16string_view text);

}  // namespace brindle
