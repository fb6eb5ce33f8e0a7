#pragma once
// The ini-file interface shared by the in-memory table (TRVMemIniFile) and
// the file-backed one (TRVIniFile): sections of "name=value" lines, string
// reads and writes provided by each implementation, and the typed helpers
// built on them here.
//
// Section names may be nested with SectionNameSeparator ("A\B") to form
// sub-sections; ReadSections(parent) and ReadSubSections list them.
//
// Reads never fail: a missing or unreadable value gives the default. Writes
// return a Status because the file-backed table writes through to disk;
// the in-memory table's writes always succeed.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/expected.h"
#include "base/memory_stream.h"
#include "ini/ini_value_text.h"

namespace brindle {

class TRVCustomIniFile {
public:
    static constexpr std::u16string_view SectionNameSeparator = u"\\";

    explicit TRVCustomIniFile(std::u16string fileName);
    virtual ~TRVCustomIniFile();
    TRVCustomIniFile(const TRVCustomIniFile&) = delete;
    TRVCustomIniFile& operator=(const TRVCustomIniFile&) = delete;

    const std::u16string& FileName() const { return fileName_; }

    virtual Status UpdateFile() = 0;

    virtual std::u16string ReadString(std::u16string_view section, std::u16string_view name,
                                      std::u16string_view defaultValue) const = 0;
    virtual Status WriteString(std::u16string_view section, std::u16string_view name, std::u16string_view value) = 0;

    // Decimal, or hexadecimal after "0x"/"0X" when the text is at least 3
    // characters long; anything else gives the default.
    virtual int32_t ReadInteger(std::u16string_view section, std::u16string_view name, int32_t defaultValue) const;
    virtual Status WriteInteger(std::u16string_view section, std::u16string_view name, int32_t value);
    // ReadInteger(section, name, default ? 1 : 0) != 0.
    virtual bool ReadBool(std::u16string_view section, std::u16string_view name, bool defaultValue) const;
    // "1" or "0".
    virtual Status WriteBool(std::u16string_view section, std::u16string_view name, bool value);

    // Decodes the value's hexadecimal byte pairs (up to the first invalid
    // pair) into `stream` at its position, then sets the position back to
    // where it was and returns the bytes from there to the stream's end. An
    // empty or missing value returns 0 and leaves the stream as it is.
    virtual size_t ReadBinaryStream(std::u16string_view section, std::u16string_view name,
                                    MemoryStream& stream) const;
    // The typed reads give the default for an empty value and for text that
    // is not in the fixed format (ini_value_text.h).
    virtual IniDate ReadDate(std::u16string_view section, std::u16string_view name, IniDate defaultValue) const;
    virtual IniDateTime ReadDateTime(std::u16string_view section, std::u16string_view name,
                                     IniDateTime defaultValue) const;
    virtual double ReadFloat(std::u16string_view section, std::u16string_view name, double defaultValue) const;
    virtual IniTime ReadTime(std::u16string_view section, std::u16string_view name, IniTime defaultValue) const;
    // Writes the bytes from the stream's position to its end as upper-case
    // hexadecimal (an empty value when none are left); the stream is read,
    // so its position ends at its end.
    virtual Status WriteBinaryStream(std::u16string_view section, std::u16string_view name, MemoryStream& stream);
    virtual Status WriteDate(std::u16string_view section, std::u16string_view name, const IniDate& value);
    virtual Status WriteDateTime(std::u16string_view section, std::u16string_view name, const IniDateTime& value);
    virtual Status WriteFloat(std::u16string_view section, std::u16string_view name, double value);
    virtual Status WriteTime(std::u16string_view section, std::u16string_view name, const IniTime& value);

    // The name part of every line of the section, in order.
    virtual std::vector<std::u16string> ReadSection(std::u16string_view section) const = 0;
    // Every section name, in order.
    virtual std::vector<std::u16string> ReadSections() const = 0;
    // The full names of the sections that begin with `parent` (compared
    // without case); an empty parent selects every section.
    virtual std::vector<std::u16string> ReadSections(std::u16string_view parent) const;
    // The names longer than `parent` that begin with it, without the parent
    // and the separator that follows it. Without `recurse`, names whose
    // remaining part still holds a separator are left out. Note that "AB"
    // begins with "A": it is listed under parent "A" as an empty name.
    virtual std::vector<std::u16string> ReadSubSections(std::u16string_view parent, bool recurse = false) const;
    // The section's lines as "name=value".
    virtual std::vector<std::u16string> ReadSectionValues(std::u16string_view section) const = 0;
    virtual Status EraseSection(std::u16string_view section) = 0;
    virtual void DeleteKey(std::u16string_view section, std::u16string_view name) = 0;
    // `name` is among ReadSection's names, compared without case (a line
    // without "=" counts as an empty name).
    virtual bool ValueExists(std::u16string_view section, std::u16string_view name) const;

    // ReadSection yields at least one name: an empty section counts as absent.
    bool SectionExists(std::u16string_view section) const;

    Status SaveToIniFile() { return UpdateFile(); }
    Status SaveToIniFile(std::u16string fileName);

protected:
    void SetFileName(std::u16string fileName) { fileName_ = std::move(fileName); }

    // The section filter behind ReadSections(parent) and ReadSubSections.
    virtual std::vector<std::u16string> InternalReadSections(std::u16string_view parent, bool subSectionNamesOnly,
                                                             bool recurse) const;

private:
    std::u16string fileName_;
};

}  // namespace brindle
