#pragma once
// The settings action's phrase table (TQXLangSource format) and the
// numbers of its phrases: 1 to 6 make the readme of manual mode, 7 the
// status line, 8 and 9 the error box (in the words of the other actions'
// boxes).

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
inline constexpr int kErrorCaption = 8;
inline constexpr int kErrorCode = 9;
}  // namespace settings_phrase

std::vector<std::u16string> settings_phrase_table();

}  // namespace brindle
