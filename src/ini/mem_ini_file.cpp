/*
 * Keeps an ini table as an ordered list of section names, each owning a hashed list of that
 * section's lines, and moves it between that form and text. Every text source (file bytes, stream,
 * memory block, string) is decoded to UTF-16, split into lines by LoadText and parsed by
 * SetStrings, which clears the table first. GetStrings turns the table back into lines, which
 * UpdateFile encodes and writes. Single values are read and written through FindSection and the
 * section's IndexOfName. Encoding and code page are shared by loading and saving, so a load that
 * detects an encoding changes how the next UpdateFile writes.
 */
#include "ini/mem_ini_file.h"

#include <memory>
#include <utility>

#include "ini/text_lines.h"
#include "platform/file_util.h"
#include "platform/win_error.h"

namespace brindle {

TRVMemIniFile::TRVMemIniFile(FileSystem* fileSystem, std::u16string fileName, TextEncoding encoding,
                             uint32_t codePage)
    : TRVCustomIniFile(std::move(fileName)), fileSystem_(fileSystem), encoding_(encoding), codePage_(codePage) {
    // Construction cannot fail: a file that cannot be read gives an empty
    // table, and LoadStatus keeps the reason.
    (void)LoadValues();
}

TRVMemIniFile::TRVMemIniFile(FileSystem* fileSystem, std::u16string fileName)
    : TRVMemIniFile(fileSystem, std::move(fileName), TextEncoding::None) {}

TRVMemIniFile::TRVMemIniFile(FileSystem* fileSystem) : TRVMemIniFile(fileSystem, std::u16string(kDefaultFileName)) {}

TRVMemIniFile::~TRVMemIniFile() = default;

Status TRVMemIniFile::LoadValues() {
    // Cleared first, so every early return below leaves an empty table.
    Clear();
    // No file system, no name or a missing file is not a failure: the status stays
    // default-constructed, the success value the other methods return.
    loadStatus_ = {};
    if (fileSystem_ == nullptr || FileName().empty() || !file_exists(*fileSystem_, FileName())) return loadStatus_;
    // The size cap is passed to the read, whose error then becomes LoadStatus.
    auto bytes = read_file(*fileSystem_, FileName(), kMaxFileSize);
    if (!bytes) {
        loadStatus_ = std::move(bytes).error();
        return loadStatus_;
    }
    // None cannot decode anything; it means the code page, here and in UpdateFile.
    const TextEncoding fallback = encoding_ == TextEncoding::None ? TextEncoding::CodePage : encoding_;
    const DecodedText decoded = decode_text_file(*bytes, fallback, codePage_);
    // Keeping the detected encoding makes the next UpdateFile write the file the way it was read.
    if (decoded.encoding != TextEncoding::None) encoding_ = decoded.encoding;
    LoadText(decoded.text);
    return loadStatus_;
}

void TRVMemIniFile::SetStrings(const std::vector<std::u16string>& lines) {
    Clear();
    TRVHashedStringList* current = nullptr;
    for (const std::u16string& line : lines) {
        // Lines are trimmed before they are classified, so an indented "[x]" or "; note" still
        // counts as a header or comment.
        const std::u16string_view text = trim(line);
        if (text.empty() || text.front() == u';') continue;
        // A header needs both brackets: "[x" without "]" falls through and becomes a line of the
        // current section, and "[]" makes a section with an empty name.
        if (text.front() == u'[' && text.back() == u']') {
            current = &AddSection(trim(text.substr(1, text.size() - 2)));
            continue;
        }
        // Lines before the first header have no section to go to and are dropped.
        if (current == nullptr) continue;
        // Only the first "=" splits, so "a = b=c" is stored as "a=b=c".
        const size_t separator = text.find(TRVHashedStringList::NameValueSeparator);
        if (separator == std::u16string_view::npos) {
            current->Add(std::u16string(text));
            continue;
        }
        const std::u16string_view name = trim(text.substr(0, separator));
        const std::u16string_view value = trim(text.substr(separator + 1));
        std::u16string stored;
        stored.reserve(name.size() + 1 + value.size());
        stored.append(name).push_back(TRVHashedStringList::NameValueSeparator);
        stored.append(value);
        current->Add(std::move(stored));
    }
}

void TRVMemIniFile::SetDataString(std::u16string_view text) { LoadText(text); }

void TRVMemIniFile::SetDataStream(MemoryStream& stream) {
    Clear();
    (void)stream.seek(0, MemoryStream::Origin::Begin);
    // The detected encoding is not kept here, so encoding_ and the next UpdateFile are unchanged.
    const DecodedText decoded = decode_text_file(stream.remaining(), TextEncoding::CodePage, codePage_);
    (void)stream.seek(0, MemoryStream::Origin::End);
    LoadText(decoded.text);
}

void TRVMemIniFile::SetDataMemory(std::span<const uint8_t> data) {
    LoadText(decode_text_file(data, TextEncoding::CodePage, codePage_).text);
}

// SetStrings clears the table, so each text source replaces the table rather than merging into it.
void TRVMemIniFile::LoadText(std::u16string_view text) { SetStrings(split_lines(text)); }

std::vector<std::u16string> TRVMemIniFile::GetStrings() const {
    std::vector<std::u16string> lines;
    for (int i = 0; i < sections_.Count(); ++i) {
        lines.push_back(u"[" + sections_[i] + u"]");
        const TRVHashedStringList& section = *sections_.Objects(i);
        for (int j = 0; j < section.Count(); ++j) lines.push_back(section[j]);
        // The empty line after each section is part of the saved text, so a table with any section
        // ends in a blank line.
        lines.emplace_back();
    }
    return lines;
}

Status TRVMemIniFile::UpdateFile() {
    // Built once because every failure returns this message; a write error keeps only its code.
    const std::string failure = "Unable to write to " + utf16_to_utf8(FileName());
    if (fileSystem_ == nullptr) return make_error(failure, win_error::kNotSupported);
    const TextEncoding encoding = encoding_ == TextEncoding::None ? TextEncoding::CodePage : encoding_;
    const std::string bytes = encode_text_file(join_lines(GetStrings()), encoding, codePage_);
    const Status written = write_file_atomic(
        *fileSystem_, FileName(), std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    if (!written) return make_error(failure, written.error().code);
    return {};
}

void TRVMemIniFile::Clear() { sections_.Clear(); }

Status TRVMemIniFile::Rename(std::u16string fileName, bool reload) {
    // Without reload the current table is kept and goes to the new name at the next UpdateFile.
    SetFileName(std::move(fileName));
    if (reload) return LoadValues();
    return {};
}

void TRVMemIniFile::SetCaseSensitive(bool value) {
    // Returning early skips walking every section's list when nothing changes.
    if (value == caseSensitive_) return;
    caseSensitive_ = value;
    sections_.SetCaseSensitive(value);
    // Existing sections switch here; sections added later get caseSensitive_ from AddSection.
    for (int i = 0; i < sections_.Count(); ++i) sections_.Objects(i)->SetCaseSensitive(value);
}

TRVHashedStringList& TRVMemIniFile::AddSection(std::u16string_view name) {
    // AddObject appends without looking for the name, so a repeated header yields a second
    // section.
    const int index =
        sections_.AddObject(std::u16string(name), std::make_unique<TRVHashedStringList>(caseSensitive_));
    return *sections_.Objects(index);
}

TRVHashedStringList* TRVMemIniFile::FindSection(std::u16string_view section) const {
    const int index = sections_.IndexOf(section);
    return index < 0 ? nullptr : sections_.Objects(index);
}

std::u16string TRVMemIniFile::ReadString(std::u16string_view section, std::u16string_view name,
                                         std::u16string_view defaultValue) const {
    const TRVHashedStringList* lines = FindSection(section);
    if (lines == nullptr) return std::u16string(defaultValue);
    const int index = lines->IndexOfName(name);
    if (index < 0) return std::u16string(defaultValue);
    return std::u16string(lines->ValueFromIndex(index));
}

Status TRVMemIniFile::WriteString(std::u16string_view section, std::u16string_view name, std::u16string_view value) {
    TRVHashedStringList* lines = FindSection(section);
    // A write always leaves the section behind, even when the write made it.
    if (lines == nullptr) lines = &AddSection(section);
    std::u16string line;
    line.reserve(name.size() + 1 + value.size());
    line.append(name).push_back(TRVHashedStringList::NameValueSeparator);
    line.append(value);
    // Put keeps the line's place in the section; only a new name goes to the end.
    const int index = lines->IndexOfName(name);
    if (index >= 0) {
        lines->Put(index, std::move(line));
    } else {
        lines->Add(std::move(line));
    }
    return {};
}

std::vector<std::u16string> TRVMemIniFile::ReadSection(std::u16string_view section) const {
    std::vector<std::u16string> names;
    const TRVHashedStringList* lines = FindSection(section);
    if (lines == nullptr) return names;
    names.reserve(static_cast<size_t>(lines->Count()));
    for (int i = 0; i < lines->Count(); ++i) names.emplace_back(lines->Names(i));
    return names;
}

std::vector<std::u16string> TRVMemIniFile::ReadSections() const { return sections_.Lines(); }

std::vector<std::u16string> TRVMemIniFile::ReadSectionValues(std::u16string_view section) const {
    const TRVHashedStringList* lines = FindSection(section);
    return lines == nullptr ? std::vector<std::u16string>() : lines->Lines();
}

Status TRVMemIniFile::EraseSection(std::u16string_view section) {
    const int index = sections_.IndexOf(section);
    // Erasing a missing section still succeeds.
    if (index >= 0) sections_.Delete(index);
    return {};
}

void TRVMemIniFile::DeleteKey(std::u16string_view section, std::u16string_view name) {
    TRVHashedStringList* lines = FindSection(section);
    if (lines == nullptr) return;
    const int index = lines->IndexOfName(name);
    // Only one line goes, so a name repeated in the section still has a line afterwards.
    if (index >= 0) lines->Delete(index);
}

Status TRVMemIniFile::WriteKeyList(std::u16string_view section, const TRVHashedStringList& lines) {
    // Each line is written on its own, so a name appearing twice in `lines` is written twice with
    // the same value.
    for (int i = 0; i < lines.Count(); ++i) {
        const std::u16string_view name = lines.Names(i);
        BRINDLE_CHECK(WriteString(section, name, lines.Values(name)));
    }
    return {};
}

}  // namespace brindle
