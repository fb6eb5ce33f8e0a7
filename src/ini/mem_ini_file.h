#pragma once
// An ini table held wholly in memory, with hashed look-ups of sections and
// names. It can be filled from its file (at construction and by
// LoadValues), from lines, a string, a stream or a memory block, and saved
// back to its file by UpdateFile.
//
// Structure: Sections lists the section names in file order; each line of
// it owns the section's own list of lines. Lines that come from text are
// stored as the trimmed name, "=" and the trimmed value; lines without "="
// are kept whole (trimmed). A file that repeats a section header gets two
// sections of that name, and look-ups and writes use the later one; in a
// section that repeats a name, the later line is read and written.
//
// Files are read and written through the FileSystem given at construction;
// without one (null) the table lives in memory only: loading leaves it
// empty and UpdateFile fails.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"
#include "base/memory_stream.h"
#include "base/text.h"
#include "ini/custom_ini_file.h"
#include "ini/hashed_string_list.h"
#include "platform/file_system.h"

namespace brindle {

class TRVMemIniFile : public TRVCustomIniFile {
public:
    static constexpr std::u16string_view kDefaultFileName = u"data.ini";
    // Text without a byte-order mark is read and written in this code page
    // unless the table is given another one; the core has no system to ask.
    static constexpr uint32_t kDefaultCodePage = 1252;
    // Larger files are not loaded (the table stays empty and LoadStatus
    // tells why).
    static constexpr uint64_t kMaxFileSize = uint64_t{64} << 20;

    // Each constructor loads the file at once (LoadValues); a missing file
    // gives an empty table. `encoding` is used for a file without a
    // byte-order mark and for saving; None means the code page.
    TRVMemIniFile(FileSystem* fileSystem, std::u16string fileName, TextEncoding encoding,
                  uint32_t codePage = kDefaultCodePage);
    TRVMemIniFile(FileSystem* fileSystem, std::u16string fileName);
    // Uses the file name "data.ini".
    explicit TRVMemIniFile(FileSystem* fileSystem);
    ~TRVMemIniFile() override;

    // Reads FileName when it is set and the file exists, otherwise clears
    // the table. A byte-order mark (UTF-8, UTF-16 LE or BE) decides the
    // encoding and becomes Encoding, so UpdateFile saves the file as it was
    // read; without one, Encoding (or the code page) applies. A failure to
    // read an existing file leaves the table empty and is returned.
    Status LoadValues();
    // The outcome of the last load, including the one at construction.
    const Status& LoadStatus() const { return loadStatus_; }

    // Replaces the table with the ini text in `lines`: each line is trimmed;
    // empty lines, lines starting with ";" and lines before the first
    // "[section]" are dropped.
    void SetStrings(const std::vector<std::u16string>& lines);
    // The same from text split at CR, LF or CR LF.
    void SetDataString(std::u16string_view text);
    // The same from the whole stream, read from its start; a byte-order mark
    // decides the encoding, otherwise the code page. The stream ends at its end.
    void SetDataStream(MemoryStream& stream);
    // The same from a block of bytes.
    void SetDataMemory(std::span<const uint8_t> data);
    // Each section as "[name]", its lines and an empty line.
    std::vector<std::u16string> GetStrings() const;

    // Saves GetStrings to FileName in Encoding (with its byte-order mark;
    // None: the code page), replacing the file atomically.
    Status UpdateFile() override;

    void Clear();
    // Sets FileName and, when `reload` is set, loads it.
    Status Rename(std::u16string fileName, bool reload);

    bool CaseSensitive() const { return caseSensitive_; }
    // Applies to the section list and every section.
    void SetCaseSensitive(bool value);
    TextEncoding Encoding() const { return encoding_; }
    void SetEncoding(TextEncoding encoding) { encoding_ = encoding; }
    uint32_t CodePage() const { return codePage_; }
    void SetCodePage(uint32_t codePage) { codePage_ = codePage; }

    const TRVHashedStringList& Sections() const { return sections_; }
    // Appends a section (even when one of that name exists) and returns its
    // lines.
    TRVHashedStringList& AddSection(std::u16string_view name);

    std::u16string ReadString(std::u16string_view section, std::u16string_view name,
                              std::u16string_view defaultValue) const override;
    // Creates the section at the end when missing; replaces the line of that
    // name or appends name=value. Nothing is trimmed. Always succeeds.
    Status WriteString(std::u16string_view section, std::u16string_view name, std::u16string_view value) override;
    std::vector<std::u16string> ReadSection(std::u16string_view section) const override;
    using TRVCustomIniFile::ReadSections;
    std::vector<std::u16string> ReadSections() const override;
    std::vector<std::u16string> ReadSectionValues(std::u16string_view section) const override;
    Status EraseSection(std::u16string_view section) override;
    void DeleteKey(std::u16string_view section, std::u16string_view name) override;

    // For every line of `lines`: WriteString(section, its name, the list's
    // value for that name), that is the value of the list's last line of
    // that name.
    virtual Status WriteKeyList(std::u16string_view section, const TRVHashedStringList& lines);

private:
    // The lines of the last section named `section`, or null.
    TRVHashedStringList* FindSection(std::u16string_view section) const;
    void LoadText(std::u16string_view text);

    FileSystem* fileSystem_;
    TextEncoding encoding_;
    uint32_t codePage_;
    bool caseSensitive_ = false;
    TRVHashedStringList sections_;
    Status loadStatus_;
};

}  // namespace brindle
