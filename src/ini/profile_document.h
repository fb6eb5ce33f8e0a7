#pragma once
// An ini file in the Windows private-profile format, held as its lines so
// that an edit changes only the lines it must and keeps everything else
// (comments, blank lines, spacing, unknown lines) as it was.
//
// Reading rules, applied to each line with its blanks trimmed:
//  - an empty line, or one starting with ";", is neither section nor entry;
//  - a line starting with "[" is a section header; its name is the text up
//    to the first "]" (or the line's end), trimmed;
//  - any other line is an entry: name "=" value, or a name alone. Name and
//    value are trimmed. Entries before the first header belong to no section.
// Section and entry names are compared without case, and the FIRST section
// or entry of a name is the one read and written. Names given by the caller
// are trimmed the same way.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brindle {

class ProfileDocument {
public:
    ProfileDocument() = default;
    explicit ProfileDocument(std::u16string_view text);

    const std::vector<std::u16string>& Lines() const { return lines_; }
    // The lines, each ended with CR LF.
    std::u16string Text() const;

    struct Entry {
        std::u16string name;
        std::optional<std::u16string> value;  // trimmed; none without "="
    };

    std::vector<std::u16string> SectionNames() const;
    // The entries of the first section of that name, in order.
    std::vector<Entry> Entries(std::u16string_view section) const;
    // The first entry's value as stored (trimmed); nullopt when the section
    // or entry is missing or the entry has no "=".
    std::optional<std::u16string> Value(std::u16string_view section, std::u16string_view name) const;

    // Replaces the first entry of that name (written as its name in the
    // file, "=" and `value`), or adds "name=value" after the section's last
    // entry, or appends the section with the entry at the end of the file.
    void SetValue(std::u16string_view section, std::u16string_view name, std::u16string_view value);
    // Removes the first section of that name, header to the next header.
    // False when there is none.
    bool EraseSection(std::u16string_view section);
    // Removes the first entry of that name. False when there is none.
    bool DeleteEntry(std::u16string_view section, std::u16string_view name);

private:
    std::optional<size_t> FindSection(std::u16string_view name) const;
    // The index of the next header after `header`, or the line count.
    size_t SectionEnd(size_t header) const;
    std::optional<size_t> FindEntry(size_t header, std::u16string_view name) const;

    std::vector<std::u16string> lines_;
};

}  // namespace brindle
