#pragma once
// The settings action's phrase table (TQXLangSource format) and the
// numbers of its phrases: 1 to 6 make the readme of manual mode, 7 the
// status line.

#include <string>
#include <vector>

namespace brindle {

namespace settings_phrase {
inline constexpr int kHeading = 1;
inline constexpr int kMakeChanges = 2;
inline constexpr int kInTheFile = 3;
inline constexpr int kReplaceLines = 4;
inline constexpr int kWith = 5;
inline constexpr int kGameFolder = 6;
inline constexpr int kChanging = 7;
}  // namespace settings_phrase

std::vector<std::u16string> settings_phrase_table();

}  // namespace brindle
