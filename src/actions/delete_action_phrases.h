#pragma once
// The delete action's phrase table (TQXLangSource format) and the numbers
// of its phrases. Only the error box (4 to 8) and the status line (11) are
// shown; the rest belong to the table for the readme a manual run never
// writes for deletions.

#include <string>
#include <vector>

namespace brindle {

namespace delete_phrase {
inline constexpr int kRemoveFiles = 1;
inline constexpr int kKeepCopies = 2;
inline constexpr int kHeading = 3;
inline constexpr int kCannotComplete = 4;
inline constexpr int kErrorCaption = 5;
inline constexpr int kRolledBack = 6;
inline constexpr int kLocked = 7;
inline constexpr int kErrorCode = 8;
inline constexpr int kOriginalNotSaved = 9;
inline constexpr int kOutOfDiskSpace = 10;
inline constexpr int kDeletingFile = 11;
}  // namespace delete_phrase

std::vector<std::u16string> delete_phrase_table();

}  // namespace brindle
