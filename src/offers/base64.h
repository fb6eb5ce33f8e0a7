#pragma once
// Base64 (RFC 4648, with padding) for the signed list's payload and PEM keys.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"

namespace brindle::offers {

std::string encode_base64(std::span<const uint8_t> bytes);
// Strict: the standard alphabet, padding to a multiple of 4, no blanks
// (PEM's line breaks are removed by its reader first).
Expected<std::vector<uint8_t>> decode_base64(std::string_view text);

}  // namespace brindle::offers
