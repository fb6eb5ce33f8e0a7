/*
 * Builds the texts for the main window from the language manager's current phrase list and the
 * window's state. WindowPhrase maps the 1-based phrase numbers onto the manager's 0-based lines.
 * MakeWindowPhrases first sets the texts that are always present, then chooses the status, the
 * title, the finish text and the button caption case by case. Later blocks can overwrite earlier
 * ones: the status block's lblModName gives way to the title block's.
 */
#include "app/window_phrases.h"

#include <string>

#include "app/TzuLangManager.h"
#include "base/text.h"

namespace brindle {

using namespace window_phrase;

std::u16string WindowPhrase(const TzuLangManager& manager, int number) { return manager.rLng(number - 1); }

std::u16string DisplayUpperCase(std::u16string_view text) {
    std::u16string upper;
    upper.reserve(text.size());
    for (const char16_t c : text) {
        // The sharp s has no single upper-case letter; German writes "SS".
        if (c == u'\u00DF') {
            upper += u"SS";
        } else {
            upper.push_back(to_upper(c));
        }
    }
    return upper;
}

// Any code other than RU or DE gets English. Each text ends with an opening quote; the caller
// appends the folder and the closing quote.
std::u16string DesktopMenuUninstallerPlace(std::u16string_view code) {
    if (code == u"RU") {
        return u"Программа для удаления этого мода находится в меню приложений рабочего стола, её ярлык в папке "
               u"Tessaly → \"";
    }
    if (code == u"DE") {
        return u"Um diese Mod zu entfernen, starten Sie die Deinstallation im Anwendungsmenü Ihres Desktops, "
               u"Eintrag im Ordner Tessaly → \"";
    }
    return u"To remove this mod start its uninstaller from the applications menu of your desktop, entry in "
           u"Tessaly folder → \"";
}

WindowPhrases MakeWindowPhrases(const TzuLangManager& manager, const WindowPhraseInputs& in) {
    auto phrase = [&manager](int number) { return WindowPhrase(manager, number); };
    WindowPhrases out;

    out.lblToolBar = phrase(kToolBar);
    out.lblToolBarAbout = phrase(kToolBarAbout);
    out.lblFavorite = phrase(kFavorite);
    out.lblShorcut = phrase(kShorcut);
    out.lblCustomInstall = phrase(kFullInstallation);
    out.lblUserInstall = phrase(kCustomInstallation);

    // The uninstaller branch below overwrites this.
    out.lblSelectFolder = phrase(in.AutoInstall ? kSelectGameFolder : kSelectManualFolder);

    // Status line.
    if (in.Running) {
        out.lblModName = phrase(in.Installator ? kInstallingTitle : kUninstallingTitle);
        out.lblStatus = phrase(in.Installator ? kInstallingWait : kUninstallingWait);
    } else if (in.Reversing) {
        // The colour is set only after a failure; otherwise it stays empty and the label keeps its
        // colour.
        out.lblStatusColor = kFailedStatusColor;
        out.lblStatus = phrase(in.Installator ? kInstallFailed : kUninstallFailed);
    } else {
        out.lblStatus = phrase(in.Installator ? kInstallSucceeded : kRemoveSucceeded);
    }

    // Page title. Step 1 is the offers page only when there are offers;
    // without them it is the selection page after a refused start, which
    // keeps the mod's name. From the progress page on, an uninstaller's
    // title stays "Uninstalling:".
    if (in.Step == 1 && in.HasOffers) {
        out.lblModName = phrase(kPartnersTitle);
    } else if (in.Step > 1) {
        out.lblModName = phrase(in.Installator ? kInstallingTitle : kUninstallingTitle);
    }

    // Text of the finish page.
    if (in.Reversing) {
        out.lblInfo = phrase(kContactUs);
        out.lblForumLink = phrase(kForum);
        out.lblAdminLink = phrase(kFeedback);
    } else if (in.Installator && in.AutoInstall) {
        std::u16string folder = in.GameTitle;
        // Account 2 gives "GTA San Andreas(2)", while accounts 0 and 1 keep the plain title.
        if (in.CurrentAccount >= 2) folder += u"(" + u16(std::to_string(in.CurrentAccount)) + u")";
        const std::u16string place =
            in.DesktopMenu ? DesktopMenuUninstallerPlace(manager.rDefaultLanguage()) : phrase(kUninstallerPlace);
        out.lblInfo = place + folder + u"\"";
    } else {
        out.lblInfo = phrase(kVisitAgain);
    }

    // The main button.
    if (in.RunFinished) {
        out.btnInstall = phrase(kFinish);
    } else if (in.Installator) {
        // With offers, step 0 reads Next and step 1, the offers page itself, reads Install;
        // without offers it is always Install.
        out.btnInstall = phrase(in.HasOffers && in.Step != 1 ? kNext : kInstall);
    } else {
        out.btnInstall = phrase(kRemove);
        // The uninstaller's folder label depends on whether the chosen folder holds the game.
        out.lblSelectFolder = phrase(in.FolderHasGame ? kClickToRemove : kSelectGameFolder);
    }

    out.btnExit = phrase(kExit);
    out.btnOpen = phrase(kBrowse);
    out.lblSave = phrase(kRemember);
    out.lblTypeInstall = phrase(kTypeOfInstallation);

    out.imgLangCaption = manager.rDefaultLanguage();
    out.btnTypeInstallItems = {phrase(kTypeAutomatic), phrase(kTypeManual)};
    // Index 0 is "automatic", matching the item order above.
    out.btnTypeInstallItemIndex = in.AutoInstall ? 0 : 1;
    out.imgLangHint = phrase(kChangeLanguageHint);

    if (in.Publish) {
        // For a published mod only the hide flag is set, and both notice texts stay empty.
        out.hidePublishWarning = true;
    } else {
        out.lblBublished = phrase(kNotChecked);
        out.lblAchtung = DisplayUpperCase(phrase(kAttention));
    }
    return out;
}

}  // namespace brindle
