/*
 * Reads and writes the UTF-16 text of an exported registry. parse_reg_file splits the text into
 * lines, joins hex data that continues after a trailing backslash, and requires the header first,
 * optionally after a byte-order mark. It then gathers each "[key]" line with the value lines that
 * follow it. For writing, reg_file_key_line and reg_file_value_line each produce one CRLF line and
 * refuse names with control characters, and reg_file_bytes puts the header and a blank line in
 * front and encodes the result as UTF-16LE with a byte-order mark. Every parse failure is reported
 * through bad_line, which carries the offending line.
 */
#include "platform/posix/wine_reg_file.h"

#include <cstdio>

#include "base/text.h"
#include "platform/win_error.h"

namespace brindle {

namespace {

constexpr std::u16string_view kHeader = u"Windows Registry Editor Version 5.00";

Error bad_line(std::u16string_view line) {
    return make_error("unreadable line in the exported registry: " + utf16_to_utf8(line));
}

// -1 marks a character that is not a hex digit; every caller rejects the line on it.
int hex_digit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// A quoted text at the start of `text` ('"' first); moves `text` past it.
Expected<std::u16string> read_quoted(std::u16string_view& text, std::u16string_view line) {
    if (text.empty() || text.front() != u'"') return bad_line(line);
    std::u16string out;
    size_t i = 1;
    // \n, \r and \0 become their control characters; any other escaped character is kept as it is,
    // so "a\"b\\c" reads as a"b\c.
    for (; i < text.size() && text[i] != u'"'; ++i) {
        char16_t c = text[i];
        if (c == u'\\') {
            if (++i == text.size()) return bad_line(line);
            c = text[i];
            if (c == u'n') c = u'\n';
            else if (c == u'r') c = u'\r';
            else if (c == u'0') c = u'\0';
        }
        out.push_back(c);
    }
    // The loop reached the end of the text without a closing quote.
    if (i == text.size()) return bad_line(line);
    text.remove_prefix(i + 1);
    return out;
}

Expected<std::vector<uint8_t>> read_hex_bytes(std::u16string_view text, std::u16string_view line) {
    std::vector<uint8_t> bytes;
    // `high` holds the first digit of a pair until its second arrives, so a separator inside a
    // pair is an error: "0a,ff" gives {0x0a, 0xff}, while "a,b" fails.
    int high = -1;
    for (char16_t c : text) {
        if (c == u',' || c == u' ' || c == u'\t') {
            if (high >= 0) return bad_line(line);
            continue;
        }
        const int digit = hex_digit(c);
        if (digit < 0) return bad_line(line);
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(static_cast<uint8_t>(high * 16 + digit));
            high = -1;
        }
    }
    // An odd number of digits leaves half a byte.
    if (high >= 0) return bad_line(line);
    return bytes;
}

std::u16string utf16le_text(const std::vector<uint8_t>& bytes) {
    std::u16string text;
    // An odd trailing byte is dropped, and trailing NULs (the REG_SZ terminator) are removed, so
    // 41,00,00,00 reads as "A".
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        text.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
    }
    while (!text.empty() && text.back() == u'\0') text.pop_back();
    return text;
}

Expected<RegistryValue> read_data(std::u16string_view data, std::u16string_view line) {
    if (!data.empty() && data.front() == u'"') {
        BRINDLE_TRY(std::u16string text, read_quoted(data, line));
        // Only whitespace may follow the closing quote.
        if (!trim(data).empty()) return bad_line(line);
        return RegistryValue::String(std::move(text));
    }
    if (data.starts_with(u"dword:")) {
        data.remove_prefix(6);
        // At most eight digits, so the number fits 32 bits: "dword:ffffffff" gives 4294967295.
        if (data.empty() || data.size() > 8) return bad_line(line);
        uint32_t number = 0;
        for (char16_t c : data) {
            const int digit = hex_digit(c);
            if (digit < 0) return bad_line(line);
            number = number * 16 + static_cast<uint32_t>(digit);
        }
        return RegistryValue::Dword(number);
    }
    uint32_t type = 3;
    if (data.starts_with(u"hex(")) {
        const size_t close = data.find(u"):");
        // close == 4 is "hex():" with no type digits.
        if (close == std::u16string_view::npos || close == 4) return bad_line(line);
        type = 0;
        for (char16_t c : data.substr(4, close - 4)) {
            const int digit = hex_digit(c);
            // A type above 0xFFFFFFF would pass 32 bits with one more digit, so eight digits are
            // accepted and a ninth is refused.
            if (digit < 0 || type > 0xFFFFFFF) return bad_line(line);
            type = type * 16 + static_cast<uint32_t>(digit);
        }
        data.remove_prefix(close + 2);
    } else if (data.starts_with(u"hex:")) {
        data.remove_prefix(4);
    } else {
        return bad_line(line);
    }
    BRINDLE_TRY(std::vector<uint8_t> bytes, read_hex_bytes(data, line));
    // Types 1 and 2 become text, and type 4 with exactly four bytes becomes a little-endian DWORD
    // ("hex(4):01,00,00,00" → 1). Anything else is kept as bytes only; the type number is not
    // kept.
    if (type == 1 || type == 2) return RegistryValue::String(utf16le_text(bytes));
    if (type == 4 && bytes.size() == 4) {
        return RegistryValue::Dword(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (uint32_t{bytes[3]} << 24));
    }
    return RegistryValue::Binary(std::move(bytes));
}

std::u16string escaped(std::u16string_view text) {
    std::u16string out;
    for (char16_t c : text) {
        // Only the backslash and the quote are escaped here; reg_file_value_line sends text with
        // control characters as hex instead.
        if (c == u'\\' || c == u'"') out.push_back(u'\\');
        out.push_back(c);
    }
    return out;
}

std::u16string hex_list(const std::vector<uint8_t>& bytes) {
    std::u16string out;
    char digits[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Two lowercase digits per byte, separated by commas, all on one line with no
        // continuations.
        std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
        if (i > 0) out.push_back(u',');
        out += utf8_to_utf16(digits);
    }
    return out;
}

std::u16string quoted_name(std::u16string_view name) {
    // An empty name is the key's default value, written as "@".
    return name.empty() ? std::u16string(u"@") : u"\"" + escaped(name) + u"\"";
}

// A key or value name with a control character in it is refused: the
// import reads a line break there as the end of the line, so the rest of
// the name would be read as lines of their own (a key read back from the
// registry is written into later imports), and a key line has no escapes.
Status check_name(std::u16string_view name, std::string_view what) {
    for (char16_t c : name) {
        // Characters below space, and DEL, are refused. The message shows them as '?' and gives
        // the code of the first one, e.g. a tab as U+0009.
        if (c >= u' ' && c != u'\x7F') continue;
        char code[8];
        std::snprintf(code, sizeof code, "%04X", static_cast<unsigned>(c));
        std::u16string shown(name);
        for (char16_t& d : shown)
            if (d < u' ' || d == u'\x7F') d = u'?';
        return make_error("the registry " + std::string(what) + " \"" + utf16_to_utf8(shown) +
                              "\" holds the control character U+" + code + ", which a registry file cannot carry",
                          win_error::kInvalidParameter);
    }
    return {};
}

// Whether a value line's data is hex bytes, which alone may continue on
// the next line (a text may end in an escaped '\').
bool holds_hex_data(std::u16string_view line) {
    // This lets a trailing backslash inside quoted text end the line, while one after hex data
    // joins the next line.
    line = trim(line);
    if (line.starts_with(u"@")) {
        line.remove_prefix(1);
    } else if (!read_quoted(line, line)) {
        return false;
    }
    line = trim(line);
    // "hex" matches both "hex:" and "hex(n):".
    return line.starts_with(u"=") && trim(line.substr(1)).starts_with(u"hex");
}

}  // namespace

Expected<std::vector<RegFileKey>> parse_reg_file(std::u16string_view text) {
    std::vector<RegFileKey> keys;
    std::u16string line;
    bool header = false;
    while (!text.empty()) {
        size_t end = text.find(u'\n');
        std::u16string_view raw = text.substr(0, end);
        text.remove_prefix(end == std::u16string_view::npos ? text.size() : end + 1);
        // CRLF and LF line ends are both accepted.
        if (!raw.empty() && raw.back() == u'\r') raw.remove_suffix(1);
        if (!line.empty()) raw = trim(raw);  // the continuation of hex data
        line += raw;
        // For example, a line `"a"=hex:01,\` followed by `  02` joins into `"a"=hex:01,02`.
        if (!line.empty() && line.back() == u'\\' && holds_hex_data(line)) {
            line.pop_back();
            continue;
        }
        const std::u16string_view current = trim(line);
        // Blank lines and ';' comments are skipped anywhere, even before the header.
        if (current.empty() || current.front() == u';') {
            line.clear();
            continue;
        }
        if (!header) {
            if (current.starts_with(u"\xFEFF")) {
                if (current.substr(1) != kHeader) return bad_line(current);
            } else if (current != kHeader) {
                return bad_line(current);
            }
            header = true;
        } else if (current.front() == u'[') {
            // The last ']' ends the name, so a key name may hold ']' and any text after it is
            // ignored; "[]" (close 1) is refused.
            const size_t close = current.find_last_of(u']');
            if (close == std::u16string_view::npos || close < 2) return bad_line(current);
            keys.push_back(RegFileKey{std::u16string(current.substr(1, close - 1)), {}});
        } else {
            // A value needs a key line before it.
            if (keys.empty()) return bad_line(current);
            std::u16string_view rest = current;
            std::u16string name;
            if (rest.front() == u'@') {
                rest.remove_prefix(1);
            } else {
                BRINDLE_TRY(name, read_quoted(rest, current));
            }
            rest = trim(rest);
            if (rest.empty() || rest.front() != u'=') return bad_line(current);
            BRINDLE_TRY(RegistryValue value, read_data(trim(rest.substr(1)), current));
            keys.back().values.push_back(RegistryEntry{std::move(name), std::move(value)});
        }
        line.clear();
    }
    // Text that ends while hex data is still continuing is an error.
    if (!line.empty()) return bad_line(line);
    return keys;
}

Expected<std::u16string> reg_file_key_line(std::u16string_view path) {
    BRINDLE_CHECK(check_name(path, "key"));
    return u"[" + std::u16string(path) + u"]\r\n";
}

Expected<std::u16string> reg_file_value_line(std::u16string_view name, const RegistryValue& value) {
    BRINDLE_CHECK(check_name(name, "value name"));
    std::u16string data;
    switch (value.type) {
        case RegistryType::String: {
            bool plain = true;
            // Any character below space sends the text as hex. DEL stays quoted, since only names
            // are checked for it.
            for (char16_t c : value.text) plain = plain && c >= u' ';
            if (plain) {
                data = u"\"" + escaped(value.text) + u"\"";
            } else {
                // Line breaks and other controls cannot stand in a quoted
                // text: the characters go as REG_SZ bytes with their NUL.
                std::vector<uint8_t> bytes;
                for (char16_t c : value.text) {
                    bytes.push_back(static_cast<uint8_t>(c & 0xFF));
                    bytes.push_back(static_cast<uint8_t>(c >> 8));
                }
                // With the NUL terminator appended, the reader's removal of trailing NULs gives
                // back the same text.
                bytes.insert(bytes.end(), {0, 0});
                data = u"hex(1):" + hex_list(bytes);
            }
            break;
        }
        case RegistryType::Dword: {
            char digits[12];
            // Eight lowercase digits, within the reader's eight-digit limit.
            std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(value.number));
            data = u"dword:" + utf8_to_utf16(digits);
            break;
        }
        case RegistryType::Binary:
            data = u"hex:" + hex_list(value.bytes);
            break;
    }
    return quoted_name(name) + u"=" + data + u"\r\n";
}

std::string reg_file_bytes(std::u16string_view lines) {
    const std::u16string text = std::u16string(kHeader) + u"\r\n\r\n" + std::u16string(lines);
    // The 0xFF 0xFE byte-order mark comes first, then each character with its low byte first.
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    return bytes;
}

}  // namespace brindle
