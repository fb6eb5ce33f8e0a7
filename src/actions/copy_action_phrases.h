#pragma once
// The copy action's phrase table (TQXLangSource format) and the numbers of
// its phrases. 1, 2, 14, 15 and 16 make the readme of manual mode; 4 to 11
// the error box; 12 and 13 status lines. Phrase 8 and its twin 9 belong to
// the table, but no path of the action shows them.

#include <string>
#include <vector>

namespace brindle {

namespace copy_phrase {
inline constexpr int kCopyIntoGameFolder = 1;
inline constexpr int kToCopyTo = 2;
inline constexpr int kHeading = 3;
inline constexpr int kOutOfDiskSpace = 4;
inline constexpr int kErrorCaption = 5;
inline constexpr int kLocked = 6;
inline constexpr int kErrorCode = 7;
inline constexpr int kOriginalNotSaved = 8;
inline constexpr int kOutOfDiskSpaceAgain = 9;
inline constexpr int kCannotComplete = 10;
inline constexpr int kRolledBack = 11;
inline constexpr int kCopyingFile = 12;
inline constexpr int kErrorCopyingFile = 13;
inline constexpr int kGameFolder = 14;
inline constexpr int kKeepOriginals = 15;
inline constexpr int kCopyIntoFolder = 16;
}  // namespace copy_phrase

std::vector<std::u16string> copy_phrase_table();

}  // namespace brindle
