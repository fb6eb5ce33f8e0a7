/*
 * Encodes and decodes the fixed 1178-byte entry header shared by the archive records: three
 * NUL-terminated UTF-8 text fields, then the 4-byte DataSize. Encoding checks every field into a
 * scratch writer before anything reaches the output. Decoding reads the raw bytes first, then
 * refuses a field that has no NUL or holds bad UTF-8 as a damaged package.
 */
#include "actions/archive_record.h"

#include <algorithm>
#include <array>

#include "actions/replace_string_fields.h"
#include "base/text.h"

namespace brindle {

namespace {

Status put_field(ByteWriter& out, std::u16string_view text, size_t width, std::string_view field) {
    const std::string utf8 = utf16_to_utf8(text);
    if (utf8.find('\0') != std::string::npos) {
        return make_error(std::string(field) + " \"" + utf8 + "\" holds a NUL character, which would end it early");
    }
    // The field needs one byte for its NUL: a 100-byte name field takes at most 99 bytes of UTF-8,
    // so a 100-byte name is refused.
    if (utf8.size() >= width) {
        return make_error(std::string(field) + " of " + std::to_string(utf8.size()) + " bytes does not fit its " +
                          std::to_string(width) + "-byte field");
    }
    return out.fixed_text(utf8, width, field);
}

Expected<std::u16string> field_of(std::span<const uint8_t> bytes, std::string_view field) {
    // Only the text up to the first NUL counts; the padding after it is not checked.
    const auto nul = std::find(bytes.begin(), bytes.end(), uint8_t{0});
    if (nul == bytes.end()) {
        return package_damaged(std::string(field) + ": no NUL inside its " + std::to_string(bytes.size()) +
                               "-byte field");
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), static_cast<size_t>(nul - bytes.begin()));
    // Decoding would turn each bad byte into U+FFFD, and two different
    // names into one.
    if (!is_valid_utf8(text)) return package_damaged(std::string(field) + " is not valid UTF-8");
    return utf8_to_utf16(text);
}

Expected<ArchiveEntryHeader> header_of(std::span<const uint8_t, archive_entry::kHeaderSize> bytes) {
    using namespace archive_entry;
    ArchiveEntryHeader header;
    BRINDLE_TRY(header.ArchivePath, field_of(bytes.subspan(0, kPathWidth), "archive path"));
    BRINDLE_TRY(header.Name, field_of(bytes.subspan(kPathWidth, kNameWidth), "archive entry name"));
    BRINDLE_TRY(header.EnVar, field_of(bytes.subspan(kPathWidth + kNameWidth, kEnVarWidth),
                                       "archive entry environment folder"));
    // DataSize sits at offset 1174, right after the three text fields (1024 + 100 + 50).
    header.DataSize = load_u32(bytes.data() + kPathWidth + kNameWidth + kEnVarWidth);
    return header;
}

}  // namespace

Status encode_archive_entry_header(ByteWriter& out, const ArchiveEntryHeader& header) {
    using namespace archive_entry;
    // Every field is checked before any byte is written.
    ByteWriter fields;
    BRINDLE_CHECK(put_field(fields, header.ArchivePath, kPathWidth, "archive path"));
    BRINDLE_CHECK(put_field(fields, header.Name, kNameWidth, "archive entry name"));
    BRINDLE_CHECK(put_field(fields, header.EnVar, kEnVarWidth, "archive entry environment folder"));
    fields.u32(header.DataSize);
    out.bytes(fields.data());
    return {};
}

Expected<ArchiveEntryHeader> read_archive_entry_header(PackageReader& package, uint32_t& size) {
    // Zeroed first so that a failed read leaves no stale size. Once the bytes are read, the size
    // comes from the last four header bytes, before the text fields are checked, so a refused
    // header still tells how much content to pass over.
    size = 0;
    std::array<uint8_t, archive_entry::kHeaderSize> bytes{};
    BRINDLE_CHECK(package.Read(bytes, "archive entry"));
    size = load_u32(bytes.data() + archive_entry::kHeaderSize - 4);
    return header_of(bytes);
}

Expected<ArchiveEntryHeader> decode_archive_entry_header(ByteReader& in) {
    BRINDLE_TRY(const auto bytes, in.bytes(archive_entry::kHeaderSize, "archive entry"));
    return header_of(std::span<const uint8_t, archive_entry::kHeaderSize>(bytes.data(), archive_entry::kHeaderSize));
}

Expected<std::vector<uint8_t>> encode_single_archive_record_head(const ArchiveEntryHeader& header) {
    ByteWriter out;
    // Writes only Count and the header; the caller appends an N3 record's content after them.
    out.u32(1);
    BRINDLE_CHECK(encode_archive_entry_header(out, header));
    return out.take();
}

}  // namespace brindle
