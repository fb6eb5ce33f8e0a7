/*
 * Converts ini value text to and from integers, floats, dates, times, date-times and hexadecimal
 * bytes. The parsers return nullopt on any deviation from the fixed shapes, and the callers turn
 * that into the default. The formatters write what the parsers accept: "YYYY-MM-DD" and "HH:MM:SS"
 * with ".mmm" only when the milliseconds are not zero, joined by a space for a date-time.
 */
#include "ini/ini_value_text.h"

#include "base/md5.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <system_error>

namespace brindle {

namespace {

bool is_digit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Returns -1 for any character that is not a hexadecimal digit; the callers treat that as a
// failure.
int hex_digit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
}

// A fixed-width run of decimal digits at `pos`.
std::optional<int> fixed_number(std::u16string_view text, size_t pos, size_t width) {
    // The range must lie inside the text and hold only digits, with no sign or space allowed.
    if (pos + width > text.size()) return std::nullopt;
    int value = 0;
    for (size_t i = pos; i < pos + width; ++i) {
        if (!is_digit(text[i])) return std::nullopt;
        value = value * 10 + (text[i] - u'0');
    }
    return value;
}

void append_padded(std::u16string& out, int value, int width) {
    char buffer[16];
    // The value is widened to 64 bits before it is negated. The sign does not count toward the
    // width: -5 with width 2 gives "-05".
    const auto magnitude = value < 0 ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude);
    const int length = static_cast<int>(result.ptr - buffer);
    if (value < 0) out.push_back(u'-');
    for (int i = length; i < width; ++i) out.push_back(u'0');
    out.append(buffer, result.ptr);
}

// Gregorian rule: 1900 is not a leap year, 2000 is.
bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap_year(year) ? 29 : kDays[month - 1];
}

std::u16string ascii_to_u16(std::string_view text) { return std::u16string(text.begin(), text.end()); }

}  // namespace

std::optional<int32_t> parse_ini_integer(std::u16string_view text) {
    // "0x" alone has only 2 characters, so it falls through to the decimal branch and fails on the
    // "x". Hexadecimal text takes no sign.
    if (text.size() >= 3 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
        uint64_t value = 0;
        for (char16_t c : text.substr(2)) {
            const int digit = hex_digit(c);
            if (digit < 0) return std::nullopt;
            value = value * 16 + static_cast<uint64_t>(digit);
            // Checking after each digit keeps the value at or below UINT32_MAX, so the 64-bit
            // product never overflows; "0x100000000" is rejected.
            if (value > UINT32_MAX) return std::nullopt;
        }
        // The 32 bits as they stand: "0xFFFFFFFF" is -1.
        return static_cast<int32_t>(static_cast<uint32_t>(value));
    }
    size_t pos = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == u'-' || text[0] == u'+')) {
        negative = text[0] == u'-';
        pos = 1;
    }
    if (pos == text.size()) return std::nullopt;
    int64_t value = 0;
    for (; pos < text.size(); ++pos) {
        if (!is_digit(text[pos])) return std::nullopt;
        value = value * 10 + (text[pos] - u'0');
        // The limit is INT32_MAX + 1 so that "-2147483648" parses; "2147483648" passes here but
        // fails the check after the sign is applied.
        if (value > int64_t{INT32_MAX} + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(value);
}

std::u16string format_ini_integer(int32_t value) {
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ascii_to_u16(std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)));
}

std::optional<double> parse_ini_float(std::u16string_view text) {
    // from_chars takes no "+"; allow one, but not before another sign.
    if (!text.empty() && text[0] == u'+') {
        text.remove_prefix(1);
        if (!text.empty() && (text[0] == u'+' || text[0] == u'-')) return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    std::string ascii;
    ascii.reserve(text.size());
    for (char16_t c : text) {
        // Non-ASCII characters are rejected before narrowing, so a wide character cannot be cut
        // down into a digit.
        if (c >= 0x80) return std::nullopt;
        ascii.push_back(static_cast<char>(c));
    }
    double value = 0;
    const char* end = ascii.data() + ascii.size();
    // General format takes fixed or exponent notation. "inf" and "nan" parse but fail isfinite,
    // and "1e400" fails with an out-of-range error; trailing text fails the end check.
    const auto result = std::from_chars(ascii.data(), end, value, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::u16string format_ini_float(double value) {
    char buffer[64];
    // Without a format, to_chars gives the shortest text that reads back exactly, e.g. 0.1 gives
    // "0.1".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ascii_to_u16(std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)));
}

std::optional<IniDate> parse_ini_date(std::u16string_view text) {
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-') return std::nullopt;
    const auto year = fixed_number(text, 0, 4);
    const auto month = fixed_number(text, 5, 2);
    const auto day = fixed_number(text, 8, 2);
    if (!year || !month || !day) return std::nullopt;
    // The day is checked against the month: "2023-02-29" is rejected, "2024-02-29" is accepted,
    // and year 0000 fails the year check.
    if (*year < 1 || *month < 1 || *month > 12 || *day < 1 || *day > days_in_month(*year, *month)) {
        return std::nullopt;
    }
    return IniDate{*year, *month, *day};
}

std::optional<IniTime> parse_ini_time(std::u16string_view text) {
    // The accepted lengths are 5 for HH:MM, 8 for HH:MM:SS and 12 for HH:MM:SS.mmm; each is long
    // enough for text[2] to be read.
    if (text.size() != 5 && text.size() != 8 && text.size() != 12) return std::nullopt;
    if (text[2] != u':') return std::nullopt;
    IniTime time;
    const auto hour = fixed_number(text, 0, 2);
    const auto minute = fixed_number(text, 3, 2);
    if (!hour || !minute) return std::nullopt;
    time.hour = *hour;
    time.minute = *minute;
    if (text.size() >= 8) {
        const auto second = fixed_number(text, 6, 2);
        if (text[5] != u':' || !second) return std::nullopt;
        time.second = *second;
    }
    if (text.size() == 12) {
        const auto millisecond = fixed_number(text, 9, 3);
        if (text[8] != u'.' || !millisecond) return std::nullopt;
        time.millisecond = *millisecond;
    }
    // Milliseconds need no range check, because 3 digits cannot exceed 999.
    if (time.hour > 23 || time.minute > 59 || time.second > 59) return std::nullopt;
    return time;
}

std::optional<IniDateTime> parse_ini_date_time(std::u16string_view text) {
    // Shorter text gives a shorter view here, which parse_ini_date rejects by its length.
    const auto date = parse_ini_date(text.substr(0, 10));
    if (!date) return std::nullopt;
    if (text.size() == 10) return IniDateTime{*date, IniTime{}};
    // The size is more than 10 here, so text[10] exists. "2024-01-01 " with nothing after the
    // space fails in parse_ini_time.
    if (text[10] != u' ' && text[10] != u'T') return std::nullopt;
    const auto time = parse_ini_time(text.substr(11));
    if (!time) return std::nullopt;
    return IniDateTime{*date, *time};
}

std::u16string format_ini_date(const IniDate& date) {
    std::u16string out;
    append_padded(out, date.year, 4);
    out.push_back(u'-');
    append_padded(out, date.month, 2);
    out.push_back(u'-');
    append_padded(out, date.day, 2);
    return out;
}

std::u16string format_ini_time(const IniTime& time) {
    std::u16string out;
    append_padded(out, time.hour, 2);
    out.push_back(u':');
    append_padded(out, time.minute, 2);
    out.push_back(u':');
    append_padded(out, time.second, 2);
    // Zero milliseconds are left out, e.g. "12:30:00", which parses back to the same time.
    if (time.millisecond != 0) {
        out.push_back(u'.');
        append_padded(out, time.millisecond, 3);
    }
    return out;
}

std::u16string format_ini_date_time(const IniDateTime& value) {
    return format_ini_date(value.date) + u' ' + format_ini_time(value.time);
}

std::u16string bytes_to_hex(std::span<const uint8_t> bytes) {
    const std::string digits = hex_upper(bytes);
    return std::u16string(digits.begin(), digits.end());  // ASCII digits widen one to one
}

std::vector<uint8_t> hex_to_bytes(std::u16string_view text) {
    std::vector<uint8_t> out;
    out.reserve(text.size() / 2);
    // A trailing odd character is ignored ("ABC" gives the single byte 0xAB), and "0AZZ10" stops
    // at ZZ with one byte.
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        const int high = hex_digit(text[i]);
        const int low = hex_digit(text[i + 1]);
        if (high < 0 || low < 0) break;
        out.push_back(static_cast<uint8_t>(high * 16 + low));
    }
    return out;
}

}  // namespace brindle
