#pragma once
// The replace-string action's phrase table (TQXLangSource format) and the
// numbers of its phrases: 1 to 11 and 16 make the readme of manual mode,
// 12 to 14 the error box, 15 the status line.

#include <string>
#include <vector>

namespace brindle {

namespace replace_string_phrase {
inline constexpr int kHeading = 1;
inline constexpr int kMakeChanges = 2;
inline constexpr int kInTheFile = 3;
inline constexpr int kFindTheLine = 4;
inline constexpr int kBeginsWith = 5;
inline constexpr int kEquals = 6;
inline constexpr int kContains = 7;
inline constexpr int kAnd = 8;
inline constexpr int kReplaceIt = 9;
inline constexpr int kInsertBefore = 10;
inline constexpr int kInsertAfter = 11;
inline constexpr int kErrorCaption = 12;
inline constexpr int kErrorCode = 13;
inline constexpr int kErrorAccessing = 14;
inline constexpr int kChangingFile = 15;
inline constexpr int kGameFolder = 16;
}  // namespace replace_string_phrase

std::vector<std::u16string> replace_string_phrase_table();

}  // namespace brindle
