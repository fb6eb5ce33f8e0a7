/*
 * Builds typed reads and writes for an INI-style store on top of the store's own ReadString,
 * WriteString, ReadSection, ReadSections and UpdateFile. Each typed read parses the stored text
 * and returns the caller's default when the text is empty or does not parse. Each typed write
 * formats the value and stores it as text. Section names form a hierarchy joined by
 * SectionNameSeparator; the section readers filter the flat list of names by a prefix that ignores
 * case.
 */
#include "ini/custom_ini_file.h"

#include <utility>

#include "base/text.h"

namespace brindle {

TRVCustomIniFile::TRVCustomIniFile(std::u16string fileName) : fileName_(std::move(fileName)) {}
TRVCustomIniFile::~TRVCustomIniFile() = default;

int32_t TRVCustomIniFile::ReadInteger(std::u16string_view section, std::u16string_view name,
                                      int32_t defaultValue) const {
    // Text that parse_ini_integer rejects gives defaultValue.
    return parse_ini_integer(ReadString(section, name, u"")).value_or(defaultValue);
}

Status TRVCustomIniFile::WriteInteger(std::u16string_view section, std::u16string_view name, int32_t value) {
    return WriteString(section, name, format_ini_integer(value));
}

bool TRVCustomIniFile::ReadBool(std::u16string_view section, std::u16string_view name, bool defaultValue) const {
    // Any non-zero integer reads as true: "2" gives true. Text that does not parse falls back to
    // the default as 1 or 0.
    return ReadInteger(section, name, defaultValue ? 1 : 0) != 0;
}

Status TRVCustomIniFile::WriteBool(std::u16string_view section, std::u16string_view name, bool value) {
    return WriteString(section, name, value ? u"1" : u"0");
}

size_t TRVCustomIniFile::ReadBinaryStream(std::u16string_view section, std::u16string_view name,
                                          MemoryStream& stream) const {
    // The hex text is decoded into the stream at its current position, and the stream is then
    // moved back there, so the caller reads the new bytes next.
    const std::u16string text = ReadString(section, name, u"");
    if (text.empty()) return 0;
    const std::vector<uint8_t> bytes = hex_to_bytes(text);
    const size_t start = stream.position();
    // A stream already at its size limit takes nothing; what it holds from
    // `start` on is still the answer.
    (void)stream.write(bytes);
    (void)stream.seek(static_cast<int64_t>(start), MemoryStream::Origin::Begin);
    // Counts from `start` to the stream's end, not just the bytes decoded here.
    return stream.size() > start ? stream.size() - start : 0;
}

IniDate TRVCustomIniFile::ReadDate(std::u16string_view section, std::u16string_view name,
                                   IniDate defaultValue) const {
    const std::u16string text = ReadString(section, name, u"");
    if (text.empty()) return defaultValue;
    return parse_ini_date(text).value_or(defaultValue);
}

IniDateTime TRVCustomIniFile::ReadDateTime(std::u16string_view section, std::u16string_view name,
                                           IniDateTime defaultValue) const {
    const std::u16string text = ReadString(section, name, u"");
    if (text.empty()) return defaultValue;
    return parse_ini_date_time(text).value_or(defaultValue);
}

double TRVCustomIniFile::ReadFloat(std::u16string_view section, std::u16string_view name, double defaultValue) const {
    const std::u16string text = ReadString(section, name, u"");
    if (text.empty()) return defaultValue;
    return parse_ini_float(text).value_or(defaultValue);
}

IniTime TRVCustomIniFile::ReadTime(std::u16string_view section, std::u16string_view name,
                                   IniTime defaultValue) const {
    const std::u16string text = ReadString(section, name, u"");
    if (text.empty()) return defaultValue;
    return parse_ini_time(text).value_or(defaultValue);
}

Status TRVCustomIniFile::WriteBinaryStream(std::u16string_view section, std::u16string_view name,
                                           MemoryStream& stream) {
    // Stores the bytes from the current position to the end as hex, then leaves the stream at its
    // end, as if they had been read.
    const std::u16string text = bytes_to_hex(stream.remaining());
    if (stream.position() < stream.size()) {
        (void)stream.seek(0, MemoryStream::Origin::End);
    }
    return WriteString(section, name, text);
}

Status TRVCustomIniFile::WriteDate(std::u16string_view section, std::u16string_view name, const IniDate& value) {
    return WriteString(section, name, format_ini_date(value));
}

Status TRVCustomIniFile::WriteDateTime(std::u16string_view section, std::u16string_view name,
                                       const IniDateTime& value) {
    return WriteString(section, name, format_ini_date_time(value));
}

Status TRVCustomIniFile::WriteFloat(std::u16string_view section, std::u16string_view name, double value) {
    return WriteString(section, name, format_ini_float(value));
}

Status TRVCustomIniFile::WriteTime(std::u16string_view section, std::u16string_view name, const IniTime& value) {
    return WriteString(section, name, format_ini_time(value));
}

std::vector<std::u16string> TRVCustomIniFile::ReadSections(std::u16string_view parent) const {
    // Returns the full names of the parent and every section below it, at any depth.
    return InternalReadSections(parent, false, true);
}

std::vector<std::u16string> TRVCustomIniFile::ReadSubSections(std::u16string_view parent, bool recurse) const {
    return InternalReadSections(parent, true, recurse);
}

std::vector<std::u16string> TRVCustomIniFile::InternalReadSections(std::u16string_view parent,
                                                                   bool subSectionNamesOnly, bool recurse) const {
    std::vector<std::u16string> result;
    // Sub-section names start after the parent and its separator; with no
    // parent there is nothing to strip.
    const size_t subStart = parent.empty() ? 0 : parent.size() + SectionNameSeparator.size();
    // The unfiltered, flat list of every section name.
    for (std::u16string& name : ReadSections()) {
        if (!parent.empty() && !starts_with_ignore_case(name, parent)) continue;
        if (!subSectionNamesOnly) {
            result.push_back(std::move(name));
            continue;
        }
        // A name no longer than the parent, such as the parent itself, is not one of its
        // sub-sections.
        if (name.size() <= parent.size()) continue;
        std::u16string sub = name.size() > subStart ? name.substr(subStart) : std::u16string();
        // Without recurse, only direct children remain: a remainder that still holds a separator
        // is dropped.
        if (!recurse && sub.find(SectionNameSeparator) != std::u16string::npos) continue;
        result.push_back(std::move(sub));
    }
    return result;
}

bool TRVCustomIniFile::ValueExists(std::u16string_view section, std::u16string_view name) const {
    for (const std::u16string& candidate : ReadSection(section)) {
        // Value names match ignoring case.
        if (equals_ignore_case(candidate, name)) return true;
    }
    return false;
}

// A section that holds no values counts as absent.
bool TRVCustomIniFile::SectionExists(std::u16string_view section) const { return !ReadSection(section).empty(); }

Status TRVCustomIniFile::SaveToIniFile(std::u16string fileName) {
    // The new name is set first, so UpdateFile writes to it, and the store keeps that name
    // afterwards.
    SetFileName(std::move(fileName));
    return UpdateFile();
}

}  // namespace brindle
