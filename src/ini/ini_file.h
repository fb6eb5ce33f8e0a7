#pragma once
// An ini table on disk, read and written key by key in the Windows
// private-profile format (profile_document.h has the line rules), through
// the FileSystem. Every call reads the file afresh and every change is
// written through at once, so the file is always current and UpdateFile
// has nothing left to do.
//
// Reading:
//  - a missing or unreadable file reads as empty;
//  - a byte-order mark (UTF-8, UTF-16 LE or BE) decides the encoding,
//    otherwise the code page given at construction;
//  - ReadString takes the first section and entry of the name (without
//    case), removes one pair of matching quotes (" or ') around the
//    trimmed value and returns at most 2047 characters; a missing value
//    (or an entry without "=") gives the default unchanged;
//  - ReadSections, ReadSection and ReadSectionValues return everything.
// Writing:
//  - the file is rewritten whole in the encoding it had (with its
//    byte-order mark; a new file or one without a mark in the code page),
//    lines ended with CR LF, and replaced atomically, so a crash leaves the
//    old or the new file, never a truncated one;
//  - a failed write of WriteString or EraseSection returns the error
//    "Unable to write to <FileName>" with the system's error code;
//    DeleteKey ignores failures.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"
#include "base/text.h"
#include "ini/custom_ini_file.h"
#include "ini/profile_document.h"
#include "platform/file_system.h"

namespace brindle {

class TRVIniFile : public TRVCustomIniFile {
public:
    static constexpr size_t kMaxValueLength = 2047;
    static constexpr uint32_t kDefaultCodePage = 1252;
    // Larger files read as empty and are not written.
    static constexpr uint64_t kMaxFileSize = uint64_t{64} << 20;

    TRVIniFile(FileSystem& fileSystem, std::u16string fileName, uint32_t codePage = kDefaultCodePage);
    // Calls UpdateFile.
    ~TRVIniFile() override;

    // Writes are written through; nothing is pending.
    Status UpdateFile() override;

    std::u16string ReadString(std::u16string_view section, std::u16string_view name,
                              std::u16string_view defaultValue) const override;
    Status WriteString(std::u16string_view section, std::u16string_view name, std::u16string_view value) override;
    // The names of the first such section's entries.
    std::vector<std::u16string> ReadSection(std::u16string_view section) const override;
    using TRVCustomIniFile::ReadSections;
    std::vector<std::u16string> ReadSections() const override;
    // ReadSection's names, each with "=" and its ReadString value.
    std::vector<std::u16string> ReadSectionValues(std::u16string_view section) const override;
    // Removes the first section of that name; a missing one is success.
    Status EraseSection(std::u16string_view section) override;
    void DeleteKey(std::u16string_view section, std::u16string_view name) override;

    uint32_t CodePage() const { return codePage_; }

private:
    struct Contents {
        ProfileDocument document;
        TextEncoding encoding = TextEncoding::None;  // None: no byte-order mark
    };

    // A missing file is empty contents; other read failures are errors.
    Expected<Contents> Load() const;
    Contents LoadOrEmpty() const;
    Status Save(const Contents& contents);
    Error WriteError(uint32_t code) const;
    static std::u16string ValueForReading(std::u16string_view stored);

    FileSystem& fileSystem_;
    uint32_t codePage_;
};

}  // namespace brindle
