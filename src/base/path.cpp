/*
 * Splits, joins and tidies Windows-style path text made of UTF-16 code units. Each function finds
 * separators by index and returns views or copies, with separator_ends_root deciding when a
 * separator belongs to a root such as "\" or "C:\" and must stay.
 */
#include "base/path.h"

namespace brindle {

namespace {

bool is_drive_letter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

bool has_drive(std::u16string_view path) { return path.size() >= 2 && is_drive_letter(path[0]) && path[1] == u':'; }

size_t last_separator(std::u16string_view path) {
    // Scans from the end and returns npos when the path has no separator.
    for (size_t i = path.size(); i > 0; --i) {
        if (is_path_separator(path[i - 1])) return i - 1;
    }
    return std::u16string_view::npos;
}

// Whether the separator at `index` completes a root ("\" or "C:\"): such a
// separator belongs to the root, so it is kept where others are dropped.
bool separator_ends_root(std::u16string_view path, size_t index) {
    return index == 0 || (index == 2 && has_drive(path));
}

}  // namespace

std::u16string_view path_file_name(std::u16string_view path) {
    const size_t sep = last_separator(path);
    return sep == std::u16string_view::npos ? path : path.substr(sep + 1);
}

std::u16string_view path_parent(std::u16string_view path) {
    const size_t sep = last_separator(path);
    if (sep == std::u16string_view::npos) return {};
    // For "C:\a" the last separator is at index 2 and ends the root, giving "C:\"; for "a\b" it
    // gives "a".
    return path.substr(0, separator_ends_root(path, sep) ? sep + 1 : sep);
}

std::u16string path_join(std::u16string_view folder, std::u16string_view name) {
    if (folder.empty()) return std::u16string(name);
    if (name.empty()) return std::u16string(folder);
    // Folder's trailing and name's leading separators are trimmed so exactly one '\' joins them:
    // "C:\a\" and "\b" give "C:\a\b".
    size_t end = folder.size();
    while (end > 0 && is_path_separator(folder[end - 1])) --end;
    size_t begin = 0;
    while (begin < name.size() && is_path_separator(name[begin])) ++begin;
    std::u16string out;
    out.reserve(end + 1 + name.size() - begin);
    out.append(folder.substr(0, end));
    out.push_back(u'\\');
    out.append(name.substr(begin));
    return out;
}

bool path_is_absolute(std::u16string_view path) {
    if (!path.empty() && is_path_separator(path[0])) return true;
    // A drive must be followed by a separator, so "C:x" counts as relative.
    return has_drive(path) && path.size() >= 3 && is_path_separator(path[2]);
}

std::u16string path_with_separators(std::u16string_view path, char16_t separator) {
    std::u16string out(path);
    for (char16_t& c : out) {
        if (is_path_separator(c)) c = separator;
    }
    return out;
}

std::u16string path_for_display(std::u16string_view path) {
    for (const char16_t c : path) {
        if (is_path_separator(c)) return path_with_separators(path, c);
    }
    return std::u16string(path);
}

std::u16string_view path_without_trailing_separator(std::u16string_view path) {
    size_t end = path.size();
    while (end > 0 && is_path_separator(path[end - 1]) && !separator_ends_root(path, end - 1)) --end;
    return path.substr(0, end);
}

}  // namespace brindle
