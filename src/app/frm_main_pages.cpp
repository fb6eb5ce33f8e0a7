// The pages around a run: the progress page that replaces the selection
// page when the run starts, and the finish page with the run's result, the
// contact links after a failure and the status log's menu.

#include "app/frm_main_pages.h"

#include <algorithm>
#include <initializer_list>

#include "app/frm_main.h"

namespace brindle {

namespace {

// The progress page's height of the status log and its slider.
constexpr int kLogHeight = 195;
// The pause before the finish page, so the full bar is seen.
constexpr uint32_t kFinishPauseMs = 500;

// The selection page's controls the progress and finish pages hide.
std::vector<gui::Control*> SetupControls(TfrmMain& f) {
    return {&f.btnOpen,          &f.imgPodlojkaEdt,      &f.edtPath,         &f.lblSelectFolder,
            &f.Progress,         &f.btnTypeInstall,      &f.lblTypeInstall,  &f.chkSave,
            &f.lblSave,          &f.btnInstall,          &f.lblModName,      &f.lblAutorName,
            &f.lblUploaderCaption, &f.lblUploaderText,   &f.lblAutorNameCaption, &f.lblEmailCaption,
            &f.lblEmailText,     &f.lblWebText,          &f.lblWebCaption,   &f.chkCustomInstall,
            &f.chkUserInstall,   &f.lblCustomInstall,    &f.lblUserInstall};
}

// The controls a progress page changes besides those: their visibility is
// kept too.
std::vector<gui::Control*> SelectionPageControls(TfrmMain& f) {
    std::vector<gui::Control*> controls = SetupControls(f);
    controls.push_back(&f.lblDescription);
    controls.push_back(&f.lblStatus);
    controls.push_back(&f.VelaSlider1);
    return controls;
}

// The finish page's log gets its menu: a right click on the log pops it up
// with its one item, which copies the whole log.
void AttachLogMenu(TfrmMain& f) {
    f.mnuLog.OnChoose = [&f](gui::PopupMenu&, int index) {
        if (index == 0) f.Copytoclipboard1Click();
    };
    f.lblDescription.OnMouseUp = [&f](gui::Control& sender, gui::TMouseButton button, int x, int y) {
        if (button != gui::TMouseButton::mbRight) return;
        f.mnuLogPopup();
        const gui::Rect at = sender.AbsoluteRect();
        f.mnuLog.Popup({at.left + x, at.top + y});
    };
}

}  // namespace

SelectionPageState KeepSelectionPage(TfrmMain& f) {
    SelectionPageState state;
    for (gui::Control* control : SelectionPageControls(f)) state.shown.push_back(control->Visible());
    state.authorShown = f.QXCustomHeaderData.Visible;
    state.uploaderShown = f.QXUpploaderDescriptionData1.Visible;
    state.modName = f.lblModName.Caption();
    state.modNameLeft = f.lblModName.Left();
    state.status = f.lblStatus.Caption();
    state.description = f.lblDescription.Caption();
    state.descriptionHeight = f.lblDescription.Height();
    state.sliderHeight = f.VelaSlider1.Height();
    return state;
}

void RestoreSelectionPage(TfrmMain& f, const SelectionPageState& state) {
    const std::vector<gui::Control*> controls = SelectionPageControls(f);
    for (size_t i = 0; i < controls.size() && i < state.shown.size(); ++i) controls[i]->SetVisible(state.shown[i]);
    f.QXCustomHeaderData.Visible = state.authorShown;
    f.QXUpploaderDescriptionData1.Visible = state.uploaderShown;
    f.lblModName.SetCaption(state.modName);
    f.lblModName.SetLeft(state.modNameLeft);
    f.lblStatus.SetCaption(state.status);
    f.lblDescription.SetCaption(state.description);
    f.lblDescription.SetHeight(state.descriptionHeight);
    f.VelaSlider1.SetHeight(state.sliderHeight);
}

void TfrmMain::HideSetupControls() {
    for (gui::Control* control : SetupControls(*this)) control->SetVisible(false);
    // So that a language change does not show them again.
    QXCustomHeaderData.Visible = false;
    QXUpploaderDescriptionData1.Visible = false;
}

void TfrmMain::ShowProgressPage(bool installer) {
    HideSetupControls();
    lblDescription.SetCaption(u"");
    lblDescription.SetVisible(true);
    lblDescription.SetHeight(kLogHeight);
    VelaSlider1.SetHeight(kLogHeight);
    Progress.SetVisible(true);
    // The partner-offer lines belong to the offers page, which this build
    // does not show; so does storing the player's choice of offers.
    lblModName.SetCaption(Phrase(installer ? window_phrase::kInstallingTitle : window_phrase::kUninstallingTitle));
    lblStatus.SetCaption(Phrase(installer ? window_phrase::kInstallingWait : window_phrase::kUninstallingWait));
    lblStatus.SetVisible(true);
    lblModName.SetLeft(lblDescription.Left());
    lblModName.SetVisible(true);
}

void TfrmMain::PauseHandlingMessages(uint32_t ms) {
    const gui::TimerQueue& timers = Context().timers;
    const gui::Clock& clock = timers.Time();
    const uint64_t end = clock.NowMs() + ms;
    for (;;) {
        if (ProcessMessages) ProcessMessages();
        const uint64_t now = clock.NowMs();
        if (now >= end || !WaitMessages) return;
        // Wake for the next timer (fades, the caret) so it fires on time.
        uint64_t slice = end - now;
        if (const auto due = timers.NextDue(); due && *due > now) slice = std::min(slice, *due - now);
        WaitMessages(static_cast<uint32_t>(slice));
    }
}

void TfrmMain::ShowFinishPage() {
    // The lock is held to the end of the pause: the run is not over for
    // another installer until the finish page shows.
    PauseHandlingMessages(kFinishPauseMs);
    UnlockGameFolder();
    HideSetupControls();
    lblStatus.SetVisible(true);
    btnInstall.SetCaption(Phrase(window_phrase::kFinish));
    btnInstall.SetEnabled(true);
    btnInstall.SetVisible(true);
    lblModName.SetVisible(true);
    if (!RunSucceeded()) {
        lblForumLink.SetVisible(true);
        lblAdminLink.SetVisible(true);
    } else {
        lblInfo.SetTop(lblInfo.Top() + 10);
    }
    Running = false;
    AttachLogMenu(*this);
    // The texts of the finish page (status, information line) follow the
    // language.
    zuLangManager.RaiseLangChange(zuLangManager.rDefaultLanguage());
    lblInfo.SetVisible(true);
    ++Step;
}

}  // namespace brindle
