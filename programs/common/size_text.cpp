/*
 * Turns a byte count into text with a binary unit: the exact count below 1024, otherwise the
 * number of decimals is picked so that at most three significant digits show.
 */
#include "common/size_text.h"

#include <array>
#include <string>

namespace brindle {

std::u16string size_text(uint64_t bytes) {
    auto text = [](const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); };
    if (bytes < 1024) return text(std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes"));
    constexpr std::array<const char*, 6> kUnits = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    size_t unit = 0;
    uint64_t scale = 1024;
    // Stops when the quotient drops below 1024 or the top unit is reached. Scale peaks at 2^60, so
    // it cannot overflow.
    while (unit + 1 < kUnits.size() && bytes / scale >= 1024) {
        scale *= 1024;
        ++unit;
    }
    const uint64_t whole = bytes / scale;
    // Hundredths of the unit, rounded down, by way of 1024ths (which
    // cannot overflow).
    const uint64_t hundredths = (bytes % scale) / (scale / 1024) * 100 / 1024;
    std::string number = std::to_string(whole);
    if (whole < 10) {
        number += "." + std::string(hundredths < 10 ? "0" : "") + std::to_string(hundredths);
    } else if (whole < 100) {
        number += "." + std::to_string(hundredths / 10);
    }
    return text(number + " " + kUnits[unit]);
}

}  // namespace brindle
