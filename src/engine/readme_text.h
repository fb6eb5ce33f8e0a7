#pragma once
// The text pieces of the readme of manual mode: appending text to a list
// of lines the way a string list takes text (each line break starts a new
// line, a final line break adds no empty line), and the file's bytes
// (UTF-8 with byte-order mark, every line ended by CR LF).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brindle {

// Splits `text` at CR LF, LF or CR and appends the lines to `lines`.
void append_text_lines(std::vector<std::u16string>& lines, std::u16string_view text);

// The readme file's bytes. A line holding line breaks of its own becomes
// several lines.
std::vector<uint8_t> readme_file_bytes(const std::vector<std::u16string>& lines);

}  // namespace brindle
