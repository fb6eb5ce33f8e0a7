/*
 * Reads and edits ini text kept as a vector of lines, so unchanged lines are saved back exactly.
 * Each line is classified on demand by kind_of; FindSection finds a header by linear search,
 * SectionEnd bounds its body at the next header, and FindEntry searches only that body. Queries
 * and edits all take that path, and edits replace, insert or erase whole lines, so nothing is
 * cached and no line index outlives an edit.
 */
#include "ini/profile_document.h"

#include "base/text.h"
#include "ini/text_lines.h"

namespace brindle {

namespace {

enum class LineKind { Other, Section, Entry };

// A leading "[" makes a header even with no closing "]"; an entry needs no "=", so any other
// non-comment text is an entry.
LineKind kind_of(std::u16string_view line) {
    const std::u16string_view text = trim(line);
    if (text.empty() || text.front() == u';') return LineKind::Other;
    return text.front() == u'[' ? LineKind::Section : LineKind::Entry;
}

// For a line of kind Section.
std::u16string_view section_name_of(std::u16string_view line) {
    // substr(1) drops the "[" that kind_of found; for "[ a ] x" the name is "a".
    std::u16string_view text = trim(line).substr(1);
    const size_t close = text.find(u']');
    if (close != std::u16string_view::npos) text = text.substr(0, close);
    return trim(text);
}

// For a line of kind Entry.
std::u16string_view entry_name_of(std::u16string_view line) {
    const std::u16string_view text = trim(line);
    // With no "=", find returns npos and substr keeps the whole line as the name.
    return trim(text.substr(0, text.find(u'=')));
}

std::optional<std::u16string_view> entry_value_of(std::u16string_view line) {
    const std::u16string_view text = trim(line);
    const size_t separator = text.find(u'=');
    if (separator == std::u16string_view::npos) return std::nullopt;
    return trim(text.substr(separator + 1));
}

// Neither part is trimmed here and Value trims on reading, so SetValue(s, n, " x ") stores "n= x "
// and reads back "x".
std::u16string entry_line(std::u16string_view name, std::u16string_view value) {
    std::u16string line;
    line.reserve(name.size() + 1 + value.size());
    line.append(name).push_back(u'=');
    line.append(value);
    return line;
}

}  // namespace

ProfileDocument::ProfileDocument(std::u16string_view text) : lines_(split_lines(text)) {}

std::u16string ProfileDocument::Text() const { return join_lines(lines_); }

std::vector<std::u16string> ProfileDocument::SectionNames() const {
    std::vector<std::u16string> names;
    for (const std::u16string& line : lines_) {
        if (kind_of(line) == LineKind::Section) names.emplace_back(section_name_of(line));
    }
    return names;
}

std::vector<ProfileDocument::Entry> ProfileDocument::Entries(std::u16string_view section) const {
    std::vector<Entry> entries;
    const auto header = FindSection(section);
    if (!header) return entries;
    const size_t end = SectionEnd(*header);
    for (size_t i = *header + 1; i < end; ++i) {
        if (kind_of(lines_[i]) != LineKind::Entry) continue;
        Entry entry{std::u16string(entry_name_of(lines_[i])), std::nullopt};
        // An entry without "=" keeps no value, unlike "name=", whose value is an empty string.
        if (const auto value = entry_value_of(lines_[i])) entry.value = std::u16string(*value);
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::optional<std::u16string> ProfileDocument::Value(std::u16string_view section, std::u16string_view name) const {
    const auto header = FindSection(section);
    if (!header) return std::nullopt;
    const auto entry = FindEntry(*header, name);
    if (!entry) return std::nullopt;
    const auto value = entry_value_of(lines_[*entry]);
    if (!value) return std::nullopt;
    return std::u16string(*value);
}

void ProfileDocument::SetValue(std::u16string_view section, std::u16string_view name, std::u16string_view value) {
    // Trimmed so a new header or entry line is written without the caller's blanks.
    section = trim(section);
    name = trim(name);
    const auto header = FindSection(section);
    // A new section goes straight after the file's last line, with no blank line before it.
    if (!header) {
        std::u16string headerLine;
        headerLine.reserve(section.size() + 2);
        headerLine.append(u"[").append(section).append(u"]");
        lines_.push_back(std::move(headerLine));
        lines_.push_back(entry_line(name, value));
        return;
    }
    if (const auto entry = FindEntry(*header, name)) {
        // The name is rewritten as the file spelled it, trimmed: "Key = 1" set through "key"
        // becomes "Key=new", losing indentation and the blanks around "=".
        lines_[*entry] = entry_line(entry_name_of(lines_[*entry]), value);
        return;
    }
    // After the last entry, so comments and blank lines that end the
    // section stay between it and the next header.
    size_t insertAt = *header + 1;
    const size_t end = SectionEnd(*header);
    for (size_t i = *header + 1; i < end; ++i) {
        // With no entries, insertAt stays just after the header; for "[a]", "x=1", ";c", "[b]" it
        // becomes 2, so the new line goes before ";c".
        if (kind_of(lines_[i]) == LineKind::Entry) insertAt = i + 1;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), entry_line(name, value));
}

bool ProfileDocument::EraseSection(std::u16string_view section) {
    const auto header = FindSection(section);
    if (!header) return false;
    const size_t end = SectionEnd(*header);
    // Comments and blank lines between the section's last entry and the next header go with it.
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*header),
                 lines_.begin() + static_cast<std::ptrdiff_t>(end));
    return true;
}

bool ProfileDocument::DeleteEntry(std::u16string_view section, std::u16string_view name) {
    const auto header = FindSection(section);
    if (!header) return false;
    const auto entry = FindEntry(*header, name);
    if (!entry) return false;
    // Only the first match goes; a later entry of that name becomes the one read.
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*entry));
    return true;
}

std::optional<size_t> ProfileDocument::FindSection(std::u16string_view name) const {
    name = trim(name);
    for (size_t i = 0; i < lines_.size(); ++i) {
        // Only headers match, so entries before the first header can never be read or edited.
        if (kind_of(lines_[i]) == LineKind::Section && equals_ignore_case(section_name_of(lines_[i]), name)) return i;
    }
    return std::nullopt;
}

size_t ProfileDocument::SectionEnd(size_t header) const {
    // Starts after the header so the header does not end its own section.
    size_t i = header + 1;
    while (i < lines_.size() && kind_of(lines_[i]) != LineKind::Section) ++i;
    return i;
}

std::optional<size_t> ProfileDocument::FindEntry(size_t header, std::u16string_view name) const {
    name = trim(name);
    const size_t end = SectionEnd(header);
    for (size_t i = header + 1; i < end; ++i) {
        // Case is ignored, so "KEY" finds "key=1".
        if (kind_of(lines_[i]) == LineKind::Entry && equals_ignore_case(entry_name_of(lines_[i]), name)) return i;
    }
    return std::nullopt;
}

}  // namespace brindle
