/*
 * Reads and writes the fixed-width text fields of package records. A field's text ends at its
 * first NUL and is decoded from UTF-8, and path fields must also be well-formed UTF-8. Writing
 * refuses a text holding a NUL before the writer fits it to the field's width.
 */
#include "actions/replace_string_fields.h"

#include <algorithm>

#include "base/text.h"
#include "engine/package_reader.h"

namespace brindle {

Expected<std::u16string> record_text_field(std::span<const uint8_t> bytes, std::string_view field) {
    // Bytes after the first NUL, padding or not, are ignored.
    const auto nul = std::find(bytes.begin(), bytes.end(), uint8_t{0});
    if (nul == bytes.end()) {
        return package_damaged(std::string(field) + ": no NUL inside its " + std::to_string(bytes.size()) +
                               "-byte field");
    }
    return utf8_to_utf16(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), static_cast<size_t>(nul - bytes.begin())));
}

bool is_valid_utf8(std::string_view text) {
    // Every ill-formed sequence decodes to U+FFFD, which encodes to other
    // bytes than it had.
    return utf16_to_utf8(utf8_to_utf16(text)) == text;
}

Expected<std::u16string> record_path_field(std::span<const uint8_t> bytes, std::string_view field) {
    BRINDLE_TRY(std::u16string text, record_text_field(bytes, field));
    // The NUL is found again so the check covers exactly the bytes record_text_field decoded.
    const auto nul = std::find(bytes.begin(), bytes.end(), uint8_t{0});
    // Decoding turns each bad byte into U+FFFD, which would make two
    // different names one.
    if (!is_valid_utf8(std::string_view(reinterpret_cast<const char*>(bytes.data()),
                                        static_cast<size_t>(nul - bytes.begin())))) {
        return package_damaged(std::string(field) + " is not valid UTF-8");
    }
    return text;
}

Status write_record_text_field(ByteWriter& out, std::u16string_view text, size_t width, std::string_view field) {
    const std::string utf8 = utf16_to_utf8(text);
    // An inner NUL would make the reader stop at a shorter text, so it is refused here.
    if (utf8.find('\0') != std::string::npos) {
        return make_error(std::string(field) + " \"" + utf8 + "\" holds a NUL character, which would end it early");
    }
    return out.fixed_text(utf8, width, field);
}

}  // namespace brindle
