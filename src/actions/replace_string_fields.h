#pragma once
// The fixed-width text fields of the replace-string and settings records:
// UTF-8, NUL-terminated, NUL-padded.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "base/expected.h"

namespace brindle {

// The text up to the field's NUL; a field without one is a damaged package.
Expected<std::u16string> record_text_field(std::span<const uint8_t> bytes, std::string_view field);
// Whether `text` is well-formed UTF-8 (decoding it replaces nothing).
bool is_valid_utf8(std::string_view text);
// The same as record_text_field for a path (or a folder name), which must
// be valid UTF-8.
Expected<std::u16string> record_path_field(std::span<const uint8_t> bytes, std::string_view field);
// Writes `text` into a field of `width` bytes; a text that does not fit
// with its NUL, or holds a NUL, is refused.
Status write_record_text_field(ByteWriter& out, std::u16string_view text, size_t width, std::string_view field);

}  // namespace brindle
