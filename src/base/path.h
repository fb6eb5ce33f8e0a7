#pragma once
// Windows-style path text helpers. Both '\' and '/' count as separators;
// results are joined with '\'. Pure text work: no file system access.

#include <string>
#include <string_view>

namespace brindle {

inline bool is_path_separator(char16_t c) { return c == u'\\' || c == u'/'; }

// "C:\a\b.txt" -> "b.txt"; "a\" -> "".
std::u16string_view path_file_name(std::u16string_view path);
// "C:\a\b.txt" -> "C:\a"; "b.txt" -> ""; "\x" -> "\"; "C:\" -> "C:\".
std::u16string_view path_parent(std::u16string_view path);
// Joins with exactly one separator between the parts; an empty part yields the other.
std::u16string path_join(std::u16string_view folder, std::u16string_view name);
// "\x", "/x", "\\server\share", "C:\x", "C:/x" are absolute; "C:x" and "x" are not.
bool path_is_absolute(std::u16string_view path);
// Replaces every separator with `separator`.
std::u16string path_with_separators(std::u16string_view path, char16_t separator);
// The path as a person reads it: every separator written as the first one
// the path uses, so a POSIX game folder joined with a package's
// "data\gta.dat" reads "/games/sa/data/gta.dat", and "C:\Games/sa" reads
// "C:\Games\sa". A path without separators is returned as it is.
std::u16string path_for_display(std::u16string_view path);
// Removes trailing separators, but keeps a root ("\", "C:\").
std::u16string_view path_without_trailing_separator(std::u16string_view path);

}  // namespace brindle
