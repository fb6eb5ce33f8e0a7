/*
 * Converts delete entries between DeleteEntry and their fixed-width bytes. Encoding checks both
 * texts with field_text before it writes any byte, so a refused entry leaves the writer untouched.
 * Decoding reads one whole entry, from a PackageReader or from a ByteReader, and hands those bytes
 * to entry_of. entry_of splits them at the path width and takes each field's text up to its first
 * NUL.
 */
#include "actions/delete_record.h"

#include <algorithm>
#include <array>
#include <limits>

#include "actions/replace_string_fields.h"
#include "base/text.h"

namespace brindle {

namespace {

constexpr std::string_view kPathField = "entry path";
constexpr std::string_view kEnVarField = "entry environment folder";

Expected<std::string> field_text(std::u16string_view text, size_t width, std::string_view field) {
    std::string utf8 = utf16_to_utf8(text);
    if (utf8.find('\0') != std::string::npos) {
        return make_error(std::string(field) + " \"" + utf8 + "\" holds a NUL character, which would end it early");
    }
    // One byte of the field is kept for the terminating NUL: in the 1024-byte path field a
    // 1023-byte text fits and a 1024-byte one is refused. The UTF-8 size is what counts, so 600
    // characters that each take two bytes in UTF-8 (1200 bytes) do not fit.
    if (utf8.size() >= width) {
        return make_error(std::string(field) + " of " + std::to_string(utf8.size()) + " bytes does not fit its " +
                          std::to_string(width) + "-byte field");
    }
    return utf8;
}

// The text up to the field's NUL; a field without one has no defined end.
Expected<std::u16string> text_of_field(std::span<const uint8_t> bytes, std::string_view field) {
    // Only the first NUL counts; whatever follows it in the field is ignored.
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

Expected<DeleteEntry> entry_of(std::span<const uint8_t> bytes) {
    DeleteEntry entry;
    BRINDLE_TRY(entry.Path, text_of_field(bytes.first(file_entry::kPathWidth), kPathField));
    // subspan without a length takes the rest of the entry, which is the 50 EnVar bytes when the
    // span is a whole entry.
    BRINDLE_TRY(entry.EnVar, text_of_field(bytes.subspan(file_entry::kPathWidth), kEnVarField));
    return entry;
}

}  // namespace

Status encode_delete_entry(ByteWriter& out, const DeleteEntry& entry) {
    BRINDLE_TRY(const std::string path, field_text(entry.Path, file_entry::kPathWidth, kPathField));
    BRINDLE_TRY(const std::string envVar, field_text(entry.EnVar, file_entry::kEnVarWidth, kEnVarField));
    BRINDLE_CHECK(out.fixed_text(path, file_entry::kPathWidth, kPathField));
    return out.fixed_text(envVar, file_entry::kEnVarWidth, kEnVarField);
}

Expected<std::vector<uint8_t>> encode_delete_record(std::span<const DeleteEntry> entries) {
    // Count is stored as a uint32, so more entries than it can hold are refused before any byte is
    // written.
    if (entries.size() > std::numeric_limits<uint32_t>::max()) return make_error("too many entries for one record");
    ByteWriter out;
    out.u32(static_cast<uint32_t>(entries.size()));
    for (const DeleteEntry& entry : entries) BRINDLE_CHECK(encode_delete_entry(out, entry));
    return out.take();
}

Expected<DeleteEntry> read_delete_entry(PackageReader& package) {
    std::array<uint8_t, file_entry::kNameSize> bytes{};
    BRINDLE_CHECK(package.Read(bytes, "N2 entry"));
    return entry_of(bytes);
}

Expected<DeleteEntry> decode_delete_entry(ByteReader& in) {
    BRINDLE_TRY(const auto bytes, in.bytes(file_entry::kNameSize, "N2 entry"));
    return entry_of(bytes);
}

}  // namespace brindle
