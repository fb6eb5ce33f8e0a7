#pragma once
// Splitting ini text into lines and joining lines back into text.

#include <string>
#include <string_view>
#include <vector>

namespace brindle {

// Lines end at CR, LF or CR LF. A final line break does not start another
// (empty) line; text after the last break is the last line.
std::vector<std::u16string> split_lines(std::u16string_view text);

// Each line followed by CR LF, the line break ini files are written with.
std::u16string join_lines(const std::vector<std::u16string>& lines);

}  // namespace brindle
