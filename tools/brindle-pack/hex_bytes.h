#pragma once
// Bytes written as hexadecimal text in a manifest: pairs of digits, upper
// or lower case, optionally separated by blanks ("0A 00 00 00").

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/expected.h"

namespace brindle::pack {

// The error says what is wrong and where, without a field name.
Expected<std::vector<uint8_t>> parse_hex_bytes(std::string_view text);

}  // namespace brindle::pack
