#pragma once
// Byte counts for people: "512 bytes", "1.5 KiB", "12.3 MiB", "1.20 GiB".

#include <cstdint>
#include <string>

namespace brindle {

// Below 1 KiB the exact count; above, three significant digits at most in
// the largest unit that keeps the number at 1 or more (rounded down, so a
// size never reads larger than it is).
std::u16string size_text(uint64_t bytes);

}  // namespace brindle
