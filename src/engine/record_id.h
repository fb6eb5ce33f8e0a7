#pragma once
// The text of a header-entry or record identifier: the letter followed by
// the number in decimal without leading zeros ("V1", "N3"). It is compared,
// case-sensitively, with the ComponentID of the registered actions.

#include <cstdint>
#include <string>

namespace brindle {

inline std::u16string record_id_text(uint8_t letter, uint32_t number) {
    std::u16string text(1, static_cast<char16_t>(letter));
    const std::string digits = std::to_string(number);
    text.append(digits.begin(), digits.end());
    return text;
}

}  // namespace brindle
