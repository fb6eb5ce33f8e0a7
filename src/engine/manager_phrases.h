#pragma once
// The action manager's own phrase table (TQXLangSource format) and the
// numbers of its phrases. Phrases 1 to 5 and 10 to 14 head the readme of
// manual mode; 6 to 9 make the box shown when the uninstaller cannot be
// written; 16, 17 and 19 are status lines of a run.
//
// The French section has only nine lines, so French phrases from 10 on fall
// into the German section that follows it.

#include <string>
#include <vector>

namespace brindle {

namespace manager_phrase {
inline constexpr int kInstructions = 1;
inline constexpr int kAuthor = 2;
inline constexpr int kAuthorSite = 3;
inline constexpr int kAddedByUser = 4;
inline constexpr int kDownloadedFrom = 5;
inline constexpr int kInstallationError = 6;
inline constexpr int kCannotContinue = 7;
inline constexpr int kUninstallFileError = 8;
inline constexpr int kErrorCode = 9;
inline constexpr int kFollowUs = 10;
inline constexpr int kFirstSocialLink = 11;
inline constexpr int kLastSocialLink = 14;
inline constexpr int kEvent = 15;
inline constexpr int kRollingBack = 16;
inline constexpr int kStartingInstallation = 17;
inline constexpr int kInstallationComplete = 18;
inline constexpr int kStartingUninstallation = 19;
inline constexpr int kUninstallationComplete = 20;
inline constexpr int kStartingExtraction = 21;
inline constexpr int kExtractionComplete = 22;
inline constexpr int kExtracting = 23;
inline constexpr int kMyDocuments = 24;
}  // namespace manager_phrase

std::vector<std::u16string> manager_phrase_table();

}  // namespace brindle
