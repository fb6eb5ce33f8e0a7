/*
 * Splits text into lines at CR, LF or CR LF and joins lines back with CR LF after each, so
 * splitting and joining turns every break into CR LF and ends the text with one.
 */
#include "ini/text_lines.h"

namespace brindle {

std::vector<std::u16string> split_lines(std::u16string_view text) {
    std::vector<std::u16string> lines;
    size_t start = 0;
    size_t i = 0;
    while (i < text.size()) {
        const char16_t c = text[i];
        if (c != u'\r' && c != u'\n') {
            ++i;
            continue;
        }
        lines.emplace_back(text.substr(start, i - start));
        // A CR directly followed by LF is one break, so "a\r\nb" gives the two lines "a" and "b",
        // not an empty line between them.
        i += (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ? 2 : 1;
        start = i;
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

std::u16string join_lines(const std::vector<std::u16string>& lines) {
    size_t size = 0;
    for (const std::u16string& line : lines) size += line.size() + 2;
    std::u16string text;
    text.reserve(size);
    for (const std::u16string& line : lines) {
        text += line;
        text += u"\r\n";
    }
    return text;
}

}  // namespace brindle
