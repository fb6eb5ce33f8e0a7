/*
 * Answers each call from a fresh read of the whole file and writes each change back as a whole
 * file. Load reads the bytes and decodes them into a ProfileDocument, and it records the encoding
 * it found in Contents so that Save can write the file back the same way. Reads go through
 * LoadOrEmpty, so any failure reads as empty. Writes go through Load, so a read failure stops the
 * write before anything is saved. No state is kept between calls except the file system, the file
 * name and the code page.
 */
#include "ini/ini_file.h"

#include <span>
#include <unordered_map>
#include <utility>

#include "platform/file_util.h"
#include "platform/win_error.h"

namespace brindle {

TRVIniFile::TRVIniFile(FileSystem& fileSystem, std::u16string fileName, uint32_t codePage)
    : TRVCustomIniFile(std::move(fileName)), fileSystem_(fileSystem), codePage_(codePage) {}

TRVIniFile::~TRVIniFile() { (void)UpdateFile(); }

Status TRVIniFile::UpdateFile() { return {}; }

Expected<TRVIniFile::Contents> TRVIniFile::Load() const {
    auto bytes = read_file(fileSystem_, FileName(), kMaxFileSize);
    if (!bytes) {
        const uint32_t code = bytes.error().code;
        // A missing file or directory gives empty contents, so a first write creates the file.
        // Other failures, such as a file over kMaxFileSize, are returned as errors.
        if (code == win_error::kFileNotFound || code == win_error::kPathNotFound) return Contents{};
        return std::move(bytes).error();
    }
    DecodedText decoded = decode_text_file(*bytes, TextEncoding::CodePage, codePage_);
    return Contents{ProfileDocument(decoded.text), decoded.encoding};
}

TRVIniFile::Contents TRVIniFile::LoadOrEmpty() const {
    auto contents = Load();
    return contents ? std::move(contents).value() : Contents{};
}

Status TRVIniFile::Save(const Contents& contents) {
    // A file that had no byte-order mark, or a new file, is saved in the code page, still without
    // a mark.
    const TextEncoding encoding = contents.encoding == TextEncoding::None ? TextEncoding::CodePage : contents.encoding;
    const std::string bytes = encode_text_file(contents.document.Text(), encoding, codePage_);
    return write_file_atomic(fileSystem_, FileName(),
                             std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

Error TRVIniFile::WriteError(uint32_t code) const {
    return make_error("Unable to write to " + utf16_to_utf8(FileName()), code);
}

std::u16string TRVIniFile::ValueForReading(std::u16string_view stored) {
    // Quotes are removed only when the value is at least 2 characters long and both ends hold the
    // same quote: "'a'" gives a, while "\"a'" and a lone "\"" stay as they are. The length cap
    // applies after the quotes are removed.
    if (stored.size() >= 2 && (stored.front() == u'"' || stored.front() == u'\'') && stored.back() == stored.front()) {
        stored = stored.substr(1, stored.size() - 2);
    }
    return std::u16string(stored.substr(0, kMaxValueLength));
}

std::u16string TRVIniFile::ReadString(std::u16string_view section, std::u16string_view name,
                                      std::u16string_view defaultValue) const {
    const auto value = LoadOrEmpty().document.Value(section, name);
    return value ? ValueForReading(*value) : std::u16string(defaultValue);
}

Status TRVIniFile::WriteString(std::u16string_view section, std::u16string_view name, std::u16string_view value) {
    auto contents = Load();
    // An existing file that cannot be read must not be replaced by one
    // that holds only this value.
    if (!contents) return WriteError(contents.error().code);
    contents->document.SetValue(section, name, value);
    const Status saved = Save(*contents);
    if (!saved) return WriteError(saved.error().code);
    return {};
}

std::vector<std::u16string> TRVIniFile::ReadSection(std::u16string_view section) const {
    std::vector<std::u16string> names;
    for (auto& entry : LoadOrEmpty().document.Entries(section)) names.push_back(std::move(entry.name));
    return names;
}

std::vector<std::u16string> TRVIniFile::ReadSections() const { return LoadOrEmpty().document.SectionNames(); }

std::vector<std::u16string> TRVIniFile::ReadSectionValues(std::u16string_view section) const {
    const auto entries = LoadOrEmpty().document.Entries(section);
    // Each name reads as ReadString would: the FIRST entry of that name
    // (without case) answers for all of them; a name without a value reads
    // as the empty default.
    std::unordered_map<std::u16string, const ProfileDocument::Entry*> first;
    // emplace does not overwrite, so each upper-case name keeps its first entry. For example,
    // entries a=1 and A=2 give the lines "a=1" and "A=1".
    for (const auto& entry : entries) first.emplace(to_upper(entry.name), &entry);
    std::vector<std::u16string> lines;
    lines.reserve(entries.size());
    for (const auto& entry : entries) {
        // at() cannot miss, because every entry's key was inserted above.
        const ProfileDocument::Entry& reading = *first.at(to_upper(entry.name));
        std::u16string line = entry.name;
        line.push_back(u'=');
        // An entry without a value still gives "name=".
        if (reading.value) line += ValueForReading(*reading.value);
        lines.push_back(std::move(line));
    }
    return lines;
}

Status TRVIniFile::EraseSection(std::u16string_view section) {
    auto contents = Load();
    if (!contents) return WriteError(contents.error().code);
    // When no section was removed, nothing is saved, so a missing file is not created.
    if (!contents->document.EraseSection(section)) return {};
    const Status saved = Save(*contents);
    if (!saved) return WriteError(saved.error().code);
    return {};
}

void TRVIniFile::DeleteKey(std::u16string_view section, std::u16string_view name) {
    auto contents = Load();
    // A failed read or a missing entry returns without writing.
    if (!contents || !contents->document.DeleteEntry(section, name)) return;
    (void)Save(*contents);
}

}  // namespace brindle
