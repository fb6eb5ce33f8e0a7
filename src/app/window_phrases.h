#pragma once
// The texts a language change puts on the main window, worked out from the
// current language and the window's state, for the window to copy onto its
// controls (zuLangManagerLangChange). Fields named after the controls; an
// empty optional means "leave the control as it is".
//
// Not covered here, because they are the window's own business: moving
// the toolbar labels beside their boxes, sending imgBack to the back, and
// passing DefaultLanguage on to the action manager's CurrentLanguage (so
// that actions and data records switch their phrase tables and the author
// and uploader data rewrite their captions).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/color.h"

namespace brindle {

class TzuLangManager;

// Window phrase numbers (phrase N is line N of the current language's
// list, counting from 1).
namespace window_phrase {
inline constexpr int kSelectGameFolder = 1;       // "Select folder with the installed game:"
inline constexpr int kTypeManual = 2;             // "manual"
inline constexpr int kTypeAutomatic = 3;          // "automatic"
inline constexpr int kInstallingWait = 4;         // "Installing, please wait…"
inline constexpr int kFinish = 5;                 // "Finish"
inline constexpr int kToolBar = 6;                // "Install our toolbar"
inline constexpr int kToolBarAbout = 7;           // "(more info)"
inline constexpr int kFavorite = 8;               // "Add Tessaly to Favorites"
inline constexpr int kShorcut = 9;                // "Place a Tessaly shortcut on the desktop"
inline constexpr int kInstallSucceeded = 10;      // "Installation successfully completed! ..."
inline constexpr int kInstallFailed = 11;         // "Installation failed!"
inline constexpr int kInstall = 12;               // "Install"
inline constexpr int kExit = 13;                  // "Exit"
inline constexpr int kBrowse = 14;                // "Browse"
inline constexpr int kRemember = 15;              // "Remember"
inline constexpr int kTypeOfInstallation = 16;    // "Type of installation"
inline constexpr int kNotChecked = 17;            // "This modification is not checked by ..."
inline constexpr int kChangeLanguageHint = 18;    // "Click to change the language"
inline constexpr int kRemove = 19;                // "remove"
inline constexpr int kRemoveSucceeded = 20;       // "Removal successfully completed! ..."
inline constexpr int kUninstallFailed = 21;       // "Uninstalling failed!"
inline constexpr int kNoGameInFolder = 22;        // "The selected folder does not contain GTA San Andreas!"
inline constexpr int kGameRunningInstall = 23;    // "Attention! To install the modification ..."
inline constexpr int kGameRunningUninstall = 24;  // "Attention! To delete the modification ..."
inline constexpr int kRollingBack = 25;           // "The previous actions will be rolled back..."
inline constexpr int kAttention = 26;             // "Attention!"
inline constexpr int kSelectManualFolder = 27;    // "Select a folder for the manual installation"
inline constexpr int kToolBarNeedsInternet = 28;  // "To install the toolbar active Internet ..."
inline constexpr int kError = 29;                 // "Error!"
inline constexpr int kNext = 30;                  // "Next"
inline constexpr int kContactUs = 31;             // "On all issues related to ... contact us:"
inline constexpr int kForum = 32;                 // "Forum"
inline constexpr int kFeedback = 33;              // "Feedback"
inline constexpr int kUninstallerPlace = 34;      // "To remove this mod go to the "Start" button ... → ""
inline constexpr int kInstallingTitle = 35;       // "Installing:"
inline constexpr int kStartMenuPath = 36;         // " "Start" button → "All Programs""
inline constexpr int kVisitAgain = 37;            // "Visit us again! ..."
inline constexpr int kUninstallingTitle = 38;     // "Uninstalling:"
inline constexpr int kUninstallingWait = 39;      // "Uninstalling, please wait..."
inline constexpr int kPartnersTitle = 40;         // "Installing partners` software"
inline constexpr int kFullInstallation = 41;      // "Full installation (recommended) "
inline constexpr int kCustomInstallation = 42;    // "Custom installation"
inline constexpr int kCompletingInstall = 43;     // "Completing the installation"
inline constexpr int kCompletingUninstall = 44;   // "Completing uninstallation"
inline constexpr int kCopyToClipboard = 45;       // "Copy to clipboard"
inline constexpr int kAnotherInstallation = 46;   // "Another installation is currently in progress.\nWait ..."
inline constexpr int kClickToRemove = 47;         // "Click the button to remove the mod."
inline constexpr int kGameMoved = 48;             // "Perhaps the game was moved. ..."
inline constexpr int kCannotCreateFolder = 49;    // "Unable to create the folder. Specify the correct path!"
inline constexpr int kCount = 49;
}  // namespace window_phrase

// Window phrase `number` (from 1) in the current language; "" outside the
// list or without a current language.
std::u16string WindowPhrase(const TzuLangManager& manager, int number);

// Upper case for display: Cyrillic, Latin with its accented letters, and
// the German sharp s as "SS".
std::u16string DisplayUpperCase(std::u16string_view text);

// The status label's colour after a failed, rolled-back run ($5151FF),
// both its normal and its mouse-over colour.
inline constexpr gui::TColor kFailedStatusColor = 5329407;

// The window's state that decides its texts.
struct WindowPhraseInputs {
    bool Installator = true;       // installer (true) or uninstaller
    bool AutoInstall = true;       // automatic (true) or manual installation
    bool Running = false;          // an install or uninstall run is in progress
    bool RunFinished = false;      // the run has ended
    bool Reversing = false;        // the run failed and was rolled back
    int Step = 0;                  // page counter: 0 selection, 1 offers, 2 progress, 3 finish
    bool HasOffers = false;        // an offers page will be (or is) shown
    int CurrentAccount = 0;        // account number of the game folder
    bool FolderHasGame = false;    // uninstaller: the folder in edtPath holds the game
    bool Publish = false;          // the mod was checked by the site's moderators
    std::u16string GameTitle = u"GTA San Andreas";  // Start-menu folder of the uninstaller
    bool DesktopMenu = false;      // the shortcut went to the desktop's applications menu (Linux)
};

// The finish page's text before the uninstaller's folder where the shortcut
// went to the desktop's applications menu instead of the Start menu (window
// phrase 34 names "Start" and "All Programs"), in the language `code`
// ("RU", "EN", "DE"; English for any other).
std::u16string DesktopMenuUninstallerPlace(std::u16string_view code);

struct WindowPhrases {
    // Always set.
    std::u16string lblToolBar;
    std::u16string lblToolBarAbout;
    std::u16string lblFavorite;
    std::u16string lblShorcut;
    std::u16string lblCustomInstall;
    std::u16string lblUserInstall;
    std::u16string lblSelectFolder;
    std::u16string lblStatus;
    std::u16string lblInfo;
    std::u16string btnInstall;  // caption
    std::u16string btnExit;     // caption
    std::u16string btnOpen;     // caption
    std::u16string lblSave;
    std::u16string lblTypeInstall;
    std::u16string imgLangCaption;  // the current language's name
    std::u16string imgLangHint;
    // btnTypeInstall's items ("automatic", "manual") and the one selected.
    std::vector<std::u16string> btnTypeInstallItems;
    int btnTypeInstallItemIndex = 0;

    // Set only in some states.
    std::optional<std::u16string> lblModName;     // the page title
    std::optional<gui::TColor> lblStatusColor;    // FontColor and FontColorMouse
    std::optional<std::u16string> lblForumLink;   // after a failed run
    std::optional<std::u16string> lblAdminLink;   // after a failed run
    // The unchecked-mod notice: hidden for a published mod, otherwise its
    // two texts (visibility as it is).
    bool hidePublishWarning = false;
    std::optional<std::u16string> lblBublished;
    std::optional<std::u16string> lblAchtung;  // upper case
};

// The texts for `inputs` in the manager's current language.
WindowPhrases MakeWindowPhrases(const TzuLangManager& manager, const WindowPhraseInputs& inputs);

}  // namespace brindle
