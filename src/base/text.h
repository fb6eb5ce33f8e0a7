#pragma once
// Text conversion. In memory all text is UTF-16 (std::u16string), as on
// Windows; files and records carry UTF-8, UTF-16 or a legacy code page.
//
// Invalid input is handled deterministically: every maximal ill-formed
// subsequence of UTF-8 becomes one U+FFFD, an unpaired surrogate in UTF-16
// becomes U+FFFD when encoded as UTF-8.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace brindle {

std::u16string utf8_to_utf16(std::string_view text);
std::string utf16_to_utf8(std::u16string_view text);

// Legacy single-byte code pages the installer meets in game and mod files.
// 1252 (Western), 1251 (Cyrillic), 65001 (UTF-8). An unknown code page is
// treated as 1252.
std::u16string decode_code_page(std::span<const uint8_t> bytes, uint32_t code_page);
// Characters the code page cannot hold become '?', as Windows does.
std::string encode_code_page(std::u16string_view text, uint32_t code_page);

// Text encodings of whole files, detected from a byte-order mark.
enum class TextEncoding { None, Utf8, Utf16LE, Utf16BE, CodePage };

struct DecodedText {
    std::u16string text;
    TextEncoding encoding = TextEncoding::None;  // None: no byte-order mark
    size_t bom_size = 0;
};
// Decodes a file's bytes: a byte-order mark picks UTF-8 or UTF-16 LE/BE,
// otherwise `fallback` applies (CodePage uses `code_page`). An odd trailing
// byte of UTF-16 becomes U+FFFD.
DecodedText decode_text_file(std::span<const uint8_t> bytes, TextEncoding fallback, uint32_t code_page);
// Encodes text for a file, with the byte-order mark of its encoding
// (None and CodePage write none).
std::string encode_text_file(std::u16string_view text, TextEncoding encoding, uint32_t code_page);

// Case mapping with the simple (one-to-one) Unicode mappings for the BMP
// scripts the game and its mods use: Latin, Greek, Cyrillic, Armenian and
// full-width forms. Like Windows, characters without a single-unit mapping
// stay as they are.
char16_t to_upper(char16_t c);
char16_t to_lower(char16_t c);
std::u16string to_upper(std::u16string_view text);
std::u16string to_lower(std::u16string_view text);
bool equals_ignore_case(std::u16string_view a, std::u16string_view b);
// <0, 0, >0 comparing the upper-case forms unit by unit.
int compare_ignore_case(std::u16string_view a, std::u16string_view b);
bool starts_with_ignore_case(std::u16string_view text, std::u16string_view prefix);

// Trims blanks and control characters (<= U+0020) from both ends, as the
// ini tables and record fields do.
std::u16string_view trim(std::u16string_view text);

// Shorthand for ASCII literals in code and tests: u16("abc").
inline std::u16string u16(std::string_view utf8) { return utf8_to_utf16(utf8); }

}  // namespace brindle
