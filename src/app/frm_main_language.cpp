// Relabelling the window when the language changes: the texts come from
// the language manager for the window's state; moving controls and passing
// the language on to the engine are the window's own part.

#include "app/frm_main.h"
#include "app/window_design.h"

namespace brindle {

// The languageName argument goes unused: every text comes from zuLangManager's current language
// through MakeWindowPhrases, chosen from the window state gathered below.
void TfrmMain::zuLangManagerLangChange(std::u16string_view languageName) {
    (void)languageName;
    WindowPhraseInputs inputs;
    // The mode read at start-up, not the manager's current Installator(), which a rollback can
    // change later.
    inputs.Installator = runWasInstaller_;
    inputs.AutoInstall = zuActionManager.AutoInstall();
    inputs.Running = Running;
    inputs.RunFinished = RunFinished;
    // A finished run that did not succeed is labelled as one being reversed.
    inputs.Reversing = RunFinished && !RunSucceeded();
    inputs.Step = Step;
    inputs.HasOffers = HasOffers;
    inputs.CurrentAccount = CurrentAccount;
    inputs.FolderHasGame = FolderHasGame(edtPath.Text(), main_window::kGameExeList);
    inputs.Publish = zuActionManager.Publish();
    inputs.GameTitle = std::u16string(main_window::kGameName);
    inputs.DesktopMenu = services_.desktop_menu;
    const WindowPhrases texts = MakeWindowPhrases(zuLangManager, inputs);

    lblToolBar.SetCaption(texts.lblToolBar);
    lblToolBarAbout.SetCaption(texts.lblToolBarAbout);
    lblFavorite.SetCaption(texts.lblFavorite);
    lblShorcut.SetCaption(texts.lblShorcut);
    lblCustomInstall.SetCaption(texts.lblCustomInstall);
    lblUserInstall.SetCaption(texts.lblUserInstall);
    lblSelectFolder.SetCaption(texts.lblSelectFolder);
    lblStatus.SetCaption(texts.lblStatus);
    // Without a colour in the phrases, the status label keeps the colours it had.
    if (texts.lblStatusColor) {
        lblStatus.SetFontColor(*texts.lblStatusColor);
        lblStatus.SetFontColorMouse(*texts.lblStatusColor);
    }
    // These optional captions stay unchanged when the phrases give no text for them.
    if (texts.lblModName) lblModName.SetCaption(*texts.lblModName);
    lblInfo.SetCaption(texts.lblInfo);
    if (texts.lblForumLink) lblForumLink.SetCaption(*texts.lblForumLink);
    if (texts.lblAdminLink) lblAdminLink.SetCaption(*texts.lblAdminLink);
    btnInstall.SetCaption(texts.btnInstall);
    btnExit.SetCaption(texts.btnExit);
    btnOpen.SetCaption(texts.btnOpen);
    lblSave.SetCaption(texts.lblSave);
    lblTypeInstall.SetCaption(texts.lblTypeInstall);

    imgLang.SetCaption(texts.imgLangCaption);
    // Actions and data records switch their own phrase tables.
    zuActionManager.wCurrentLanguage(zuLangManager.rDefaultLanguage());
    QXCustomHeaderData.RefreshDataControls();
    QXUpploaderDescriptionData1.RefreshDataControls();
    // The narrow window writes the mod's type into its background.
    window_design::FitMainBackground(*this);

    // Runs after the captions are set, because lblToolBarAbout is placed from lblToolBar's new
    // width. For example, chkToolBar at left 10 and width 16 puts the three labels at 32; a
    // lblToolBar 100 wide then puts lblToolBarAbout at 138.
    const int gap = 6;
    lblToolBar.SetLeft(chkToolBar.Left() + chkToolBar.Width() + gap);
    lblFavorite.SetLeft(chkToolBar.Left() + chkToolBar.Width() + gap);
    lblShorcut.SetLeft(chkToolBar.Left() + chkToolBar.Width() + gap);
    lblToolBarAbout.SetLeft(lblToolBar.Left() + lblToolBar.Width() + gap);

    // The list is set before the index, so the index picks from the new items.
    btnTypeInstall.SetCaptionList(texts.btnTypeInstallItems);
    btnTypeInstall.SetItemIndex(texts.btnTypeInstallItemIndex);
    imgLang.SetHint(texts.imgLangHint);
    ShowPublishWarning();
}

void TfrmMain::ShowPublishWarning() {
    // A published package hides both labels. Otherwise only their captions are set, and their
    // visibility stays as it was.
    if (zuActionManager.Publish()) {
        lblBublished.SetVisible(false);
        lblAchtung.SetVisible(false);
        return;
    }
    lblBublished.SetCaption(Phrase(window_phrase::kNotChecked));
    lblAchtung.SetCaption(DisplayUpperCase(Phrase(window_phrase::kAttention)));
}

}  // namespace brindle
