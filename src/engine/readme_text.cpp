/*
 * Splits text into lines at CR LF, LF or CR, and turns a list of lines into the readme's bytes,
 * splitting again any line that holds breaks.
 */
#include "engine/readme_text.h"

#include "base/text.h"

namespace brindle {

void append_text_lines(std::vector<std::u16string>& lines, std::u16string_view text) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of(u"\r\n", start);
        if (end == std::u16string_view::npos) end = text.size();
        lines.emplace_back(text.substr(start, end - start));
        // CR LF is one break: "a\r\nb\n" gives "a" and "b", with no empty third line.
        if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ++end;
        start = end + 1;
    }
}

std::vector<uint8_t> readme_file_bytes(const std::vector<std::u16string>& lines) {
    std::vector<std::u16string> split;
    split.reserve(lines.size());
    for (const std::u16string& line : lines) {
        // Splitting empty text adds nothing, so empty lines are kept here.
        if (line.empty()) {
            split.emplace_back();
        } else {
            append_text_lines(split, line);
        }
    }
    std::string out = "\xEF\xBB\xBF";
    for (const std::u16string& line : split) {
        out += utf16_to_utf8(line);
        out += "\r\n";
    }
    return std::vector<uint8_t>(out.begin(), out.end());
}

}  // namespace brindle
