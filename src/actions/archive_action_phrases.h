#pragma once
// The phrase tables (TQXLangSource format) of the archive install action
// ("N3") and the archive delete action ("N4"), and their numbers.

#include <string>
#include <vector>

namespace brindle {

namespace archive_install_phrase {
inline constexpr int kImportFirst = 1;
inline constexpr int kDownloadTool = 4;
inline constexpr int kDownloadEditor = 5;
inline constexpr int kHeading = 7;
inline constexpr int kErrorCaption = 8;
inline constexpr int kLocked = 9;
inline constexpr int kErrorCode = 10;
inline constexpr int kCannotComplete = 12;
inline constexpr int kRolledBack = 13;
inline constexpr int kGameFolder = 14;
inline constexpr int kNotInstalled = 15;
inline constexpr int kSkinSelector = 16;
inline constexpr int kSkinSelectorAddress = 17;
inline constexpr int kAfterLink = 18;
inline constexpr int kImportingFile = 19;
inline constexpr int kErrorImporting = 20;
inline constexpr int kToImportTo = 21;
inline constexpr int kImportFurther = 22;
}  // namespace archive_install_phrase

namespace archive_delete_phrase {
inline constexpr int kDeletingFile = 1;
// The error box, in the words of the install action's box.
inline constexpr int kErrorCaption = 2;
inline constexpr int kErrorCode = 3;
}  // namespace archive_delete_phrase

std::vector<std::u16string> archive_install_phrase_table();
std::vector<std::u16string> archive_delete_phrase_table();

}  // namespace brindle
