#pragma once
// Hexadecimal text of byte strings: digests, keys and signatures in the
// offer list and the settings.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"

namespace brindle::offers {

// Lower-case digits, two per byte.
std::string encode_hex(std::span<const uint8_t> bytes);
// Upper or lower case; an odd length or a non-digit is an error naming `what`.
Expected<std::vector<uint8_t>> decode_hex(std::string_view text, std::string_view what);

}  // namespace brindle::offers
