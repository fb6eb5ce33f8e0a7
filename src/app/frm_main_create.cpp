// Start-up of the main window, in the order the window does it: the
// package, the saved settings, the language, the command line of a
// hand-off, and the window's look for installer or uninstaller.

#include "app/frm_main.h"
#include "app/frm_main_paths.h"
#include "app/program_version.h"
#include "app/window_design.h"

#include "base/text.h"

namespace brindle {

using namespace main_window;

void TfrmMain::FormCreate() {
    // The look comes first: the records measure their texts in the
    // design's fonts while they load.
    window_design::DesignMainWindow(*this);
    // The package is the program's own file; without its payload there is
    // nothing to install.
    zuActionManager.SetFileName(services_.program_path);
    auto located = zuActionManager.ReadOffset();
    if (!located || !*located) {
        packageRefused_ = true;
        ShowError(u"Incorrect data!", u"Error!");
        Terminate();
        return;
    }
    // The partner-offer SDK learns where its offers are shown.
    partnerOffers_.Init();
    lblVersion.SetCaption(VersionText());
    zuActionManager.SetGameTitle(std::u16string(kGameName));
    // The folder box's background and the model chooser come with the
    // window's skin.
    zuLangManager.ChangeLanguage(u"RU");
    LoadSettingToRegistry(kGameName);
    // The application ends once start-up is over.
    if (GameRunning(kGameExeList)) {
        ShowError(Phrase(window_phrase::kGameRunningInstall), u"");
        Terminate();
    }
    // A damaged package is refused like one without its payload: a run
    // over half a header could not be trusted.
    // The records show what they read in the window and its secondary windows.
    ConnectRecordViews();
    RVImageScroll.LockUpdate();
    Status loaded = zuActionManager.LoadData();
    RVImageScroll.UnlockUpdate();
    if (!loaded) {
        packageRefused_ = true;
        ShowError(u"Incorrect data!", u"Error!");
        Terminate();
        return;
    }
    // The mode of the package; a rollback changes the manager's later.
    runWasInstaller_ = zuActionManager.Installator();
    // An uninstaller's model entry holds the one model its installation
    // chose. X-tag 10 names it only when the package's credits carried that
    // tag; without it the model is chosen here, as the command line does,
    // so the run and the registration removal follow the same choice.
    if (!runWasInstaller_) (void)lblReplaseModel.ApplyDefaultChoice();
    // Again, now that the package is known.
    LoadSettingToRegistry(kGameName);
    applicationTitle_ = PackageValue(u"MOD_DESCRIPTION", u"MOD_NAME");
    caption_ = applicationTitle_;
    // The caption names the mod on the task bar (the window has no title
    // bar of its own).
    if (Backend()) Backend()->SetTitle(caption_);
    // Set again only when a run ends well.
    zuActionManager.SetSelfDelete(false);
    if (!zuActionManager.Installator()) {
        for (gui::Control* control :
             std::initializer_list<gui::Control*>{&lblTypeInstall, &btnTypeInstall, &lblSave, &chkSave})
            control->SetVisible(false);
    }
    // No screenshots: no strip, a narrower window.
    if (RVImageScroll.rImagesCount() == 0) {
        btnUp.SetVisible(false);
        btnDwn.SetVisible(false);
        RVImageScroll.SetVisible(false);
        SetWidth(kNarrowWidth);
        window_design::FitMainBackground(*this);
    }
    // The unchecked-mod notice: its heading and its sentence.
    if (!zuActionManager.Publish()) {
        lblBublished.SetVisible(true);
        lblAchtung.SetVisible(true);
    }
    btnUp.SetVisible(RVImageScroll.FindNext());
    btnDwn.SetVisible(RVImageScroll.FindFirst());
    // The screenshot viewers come with the window's secondary windows.
    if (lblDescription.Caption().empty()) VelaSlider1.SetVisible(false);

    // The command line of a hand-off.
    HandOff = false;
    if (MParams.ReadParams(services_.arguments) == TMParams::kHandOff) {
        showMainForm_ = false;
        caption_ = MParams.WindowName + std::u16string(kHandOffCaptionSuffix);
        SetEditPath(with_trailing_separator(MParams.GameFolder));
        zuActionManager.SetAutoInstall(true);
        zuActionManager.SetSilent(true);
        HandOff = true;
    }
    // Model settings for the archive install action, hand-off or not.
    if (!MParams.ModelName.empty()) {
        (void)zuActionManager.PackageIni().WriteString(u"MODEL_PARAM", u"NAME", MParams.ModelName);
        if (!MParams.ModelPath.empty()) {
            (void)zuActionManager.PackageIni().WriteString(u"MODEL_PARAM", u"PATH", MParams.ModelPath);
        }
    }
    // Ours is made findable before the mod manager hears "ready", so its
    // order cannot arrive before we listen.
    if (HandOff) {
        WindowMessages* messages = services_.app.messages;
        if (messages && messages->exists(kManagerUtilityClass, MParams.WindowName)) {
            ManagerWindow = MParams.WindowName;
        }
        if (!ManagerWindow) {
            Terminate();
        } else {
            // The mod manager's hand-off message is the only one it sends.
            static constexpr uint32_t kFromManager[] = {kHandOffMessage};
            auto inbox = messages->listen(kMainWindowClass, caption_, kFromManager);
            if (inbox) inbox_ = std::move(*inbox);
            SendToManager(kReady);
            readySent_ = true;
            // Without an inbox the order can never come: the hand-off fails.
            if (!inbox_) Terminate();
            // Ending already (the game runs): the mod manager hears it.
            if (terminated_) SendToManager(kFailed);
        }
    }
    // Partner offers are never loaded for an uninstaller or a hand-off.
    HasOffers = LoadPartnerOffers();
    // The texts that depend on the offers page ("Next" on the button).
    if (HasOffers) zuLangManager.ChangeLanguage(zuLangManager.rDefaultLanguage());
    if (zuActionManager.Installator()) return;
    if (FolderHasGame(edtPath.Text(), kGameExeList)) {
        edtPath.SetVisible(false);
        btnOpen.SetVisible(false);
        imgPodlojkaEdt.SetVisible(false);
        lblSelectFolder.SetCaption(Phrase(window_phrase::kClickToRemove));
        return;
    }
    // The folder the mod manager named stays: an uninstall of a folder
    // without the game is refused when ordered, never moved elsewhere.
    if (!HandOff) SetEditPath(AutoPath);
    edtPath.SetVisible(true);
    btnOpen.SetVisible(true);
    imgPodlojkaEdt.SetVisible(true);
    lblSelectFolder.SetCaption(Phrase(window_phrase::kSelectGameFolder));
    if (!HandOff) {
        (void)services_.engine.dialogs.message_box(Phrase(window_phrase::kGameMoved),
                                                   Phrase(window_phrase::kAttention), DialogKind::Information,
                                                   DialogButtons::Ok);
    }
}

}  // namespace brindle
