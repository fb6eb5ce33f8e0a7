/*
 * Builds the main window and tears it down. The constructor initialises the engine records, the
 * language manager, the registration helper and every skinned control in declaration order, while
 * `services` is still whole. It then links the records to the action manager, sends the manager's
 * events and each record's errors to the window's handlers, and wraps the close request around the
 * fade. CreateControls lays the controls out on the 1095×601 design. The destructor runs
 * FormDestroy, and Terminate is how the window asks the program's loop to end.
 */
#include "app/frm_main.h"

#include "base/path.h"
#include "engine/action.h"

namespace brindle {

namespace {

// Sets the bounds before the visibility, so a shown control appears already in place; controls
// appear by default.
void place(gui::Control& control, int left, int top, int width, int height, bool visible = true) {
    control.SetBounds(left, top, width, height);
    control.SetVisible(visible);
}

RegistrationServices RegistrationOf(const MainWindowServices& services) {
    // The uninstaller's path is the runner's only argument.
    return RegistrationServices{services.engine.files, services.engine.registry, services.app.start_menu,
                                services.shortcut_runner, u""};
}

}  // namespace

// Every initializer that reads `services` runs before services_ moves from it, because members are
// built in declaration order and services_ is declared after them. That includes
// RegistrationOf(services) for Registration.
TfrmMain::TfrmMain(MainWindowServices services)
    : gui::Form(services.gui, main_window::kWidth, main_window::kHeight),
      zuActionManager(services.engine),
      QXModDescriptionData(services.engine.files),
      QXScrinsReader(services.engine.files),
      QXXTEGData(services.engine.files),
      QXCustomHeaderData(services.engine.files),
      QXUpploaderDescriptionData1(services.engine.files),
      lblReplaseModel(services.engine.files),
      Actions(zuActionManager),
      Languages(zuLangManager),
      Registration(zuActionManager, RegistrationOf(services)),
      zuAlphaShow(*this),
      imgBack(this),
      imgRPM(this),
      imgLang(this),
      btnExit(this),
      imgReplaseModel(this),
      lblNameReplaseModel(this),
      lblReplaseModelText(this),
      btnRPM(this),
      imgModFrame(this),
      lblModName(this),
      lblDescription(this),
      VelaSlider1(this),
      chkCustomInstall(this),
      lblCustomInstall(this),
      chkUserInstall(this),
      lblUserInstall(this),
      imgAutorFrame(this),
      lblAutorNameCaption(this),
      lblAutorName(this),
      lblEmailCaption(this),
      lblEmailText(this),
      lblWebCaption(this),
      lblWebText(this),
      lblUploaderCaption(this),
      lblUploaderText(this),
      lblTypeInstall(this),
      btnTypeInstall(this),
      chkSave(this),
      lblSave(this),
      imgLine(this),
      lblStatus(this),
      lblSelectFolder(this),
      lblInfo(this),
      imgPodlojkaEdt(this),
      edtPath(this),
      btnOpen(this),
      Progress(this),
      lblAdminLink(this),
      lblForumLink(this),
      btnInstall(this),
      lblAchtung(this),
      lblBublished(this),
      lblVersion(this),
      Label1(this),
      RVImageScroll(this),
      btnUp(this),
      btnDwn(this),
      mnuLog(this),
      lblToolBar(this),
      lblToolBarAbout(this),
      lblFavorite(this),
      lblShorcut(this),
      chkToolBar(this),
      chkFavorite(this),
      chkShorcut(this),
      imgFinishFrame(this),
      Image2(this),
      GamePathInner(this),
      VelaLabelColor1(this),
      services_(std::move(services)) {
    // The engine components, linked as the design links them.
    QXModDescriptionData.SetActionManager(&zuActionManager);
    QXScrinsReader.SetActionManager(&zuActionManager);
    QXScrinsReader.SetView(this);
    QXXTEGData.SetActionManager(&zuActionManager);
    QXCustomHeaderData.SetXTAGData(&QXXTEGData);
    QXUpploaderDescriptionData1.SetXTAGData(&QXXTEGData);
    lblReplaseModel.SetActionManager(&zuActionManager);
    // The window's design makes the manager an automatic installer.
    zuActionManager.SetAutoInstall(true);
    // The handlers ignore the source argument. OnAction and OnSetAccount hand wPath and wData on
    // by reference, so the handlers work on the manager's strings themselves.
    zuActionManager.OnProgress = [this](TQXLangSource&) { zuActionManagerProgress(); };
    zuActionManager.OnAction = [this](TQXLangSource&, std::u16string& wPath, std::u16string& wData) {
        zuActionManagerAction(wPath, wData);
    };
    zuActionManager.OnFinish = [this](TQXLangSource&) { zuActionManagerFinish(); };
    zuActionManager.OnSetAccount = [this](TQXLangSource&, std::u16string& wPath, std::u16string& wData) {
        zuActionManagerSetAccount(wPath, wData);
    };
    // Every action and data record reports its failure to the window.
    for (const auto* list : {&zuActionManager.InstallActions(), &zuActionManager.DataActions()}) {
        // Only the actions in the two lists at this point get the handler.
        for (TQXAction* action : *list) action->OnError = [this](TQXLangSource&) { zuActionManagerError(); };
    }
    // The name reaches the handler as the language manager raised it, without lookup or change.
    zuLangManager.OnLangChange = [this](std::u16string_view name) { zuLangManagerLangChange(name); };
    // The window is designed fully transparent; it fades in when shown.
    zuAlphaShow.SetAlphaSpeed(20);
    SetAlphaBlendValue(0);
    // The fade took the close request over. The window's guard decides
    // first, so a refused close never starts a fade-out; a close that goes
    // through (at once when the window was never shown, else when the
    // fade-out ends) ends the application, as closing a main window does.
    OnClose = [this, fade = std::move(OnClose)](gui::Form& sender, gui::TCloseAction& action) {
        FormClose(action);
        // A refused close (for example during a run) stops here, before the fade or Terminate.
        if (action == gui::TCloseAction::caNone) return;
        if (fade) fade(sender, action);
        if (action == gui::TCloseAction::caNone) return;  // fading out
        // caFree frees the form once the close completes, and Terminate marks the program to leave
        // its loop.
        action = gui::TCloseAction::caFree;
        Terminate();
    };
    // The controls already exist from the member initializers; this only places them and wires
    // their clicks.
    CreateControls();
}

TfrmMain::~TfrmMain() { FormDestroy(); }

// Coordinates are pixels on the design. imgBack covers the whole 1095×601 window, the same as
// kWidth×kHeight.
void TfrmMain::CreateControls() {
    place(imgBack, 0, 0, 1095, 601);
    place(imgRPM, 243, 7, 128, 115);
    place(imgLang, 644, 14, 98, 42);
    place(btnExit, 742, 14, 60, 42);
    place(imgReplaseModel, 232, 103, 30, 30, false);
    place(lblNameReplaseModel, 214, 137, 100, 13, false);
    place(lblReplaseModelText, 320, 137, 60, 13, false);
    place(btnRPM, 265, 156, 60, 21, false);
    place(imgModFrame, 41, 195, 343, 27);
    place(lblModName, 39, 201, 346, 16);
    place(lblDescription, 45, 230, 319, 99);
    place(VelaSlider1, 377, 228, 8, 100);
    place(chkCustomInstall, 39, 239, 16, 16, false);
    place(lblCustomInstall, 62, 239, 300, 13, false);
    place(chkUserInstall, 39, 262, 16, 16, false);
    place(lblUserInstall, 62, 262, 300, 13, false);
    // The author and uploader lines stay hidden until their data fills them.
    place(imgAutorFrame, 42, 358, 343, 60, false);
    place(lblAutorNameCaption, 45, 362, 60, 13, false);
    place(lblAutorName, 110, 362, 260, 13, false);
    place(lblEmailCaption, 45, 376, 60, 13, false);
    place(lblEmailText, 110, 376, 260, 13, false);
    place(lblWebCaption, 45, 390, 60, 13, false);
    place(lblWebText, 110, 390, 260, 13, false);
    place(lblUploaderCaption, 45, 404, 60, 13, false);
    place(lblUploaderText, 110, 404, 260, 13, false);
    place(lblTypeInstall, 204, 348, 170, 13);
    place(btnTypeInstall, 203, 369, 178, 21);
    place(chkSave, 260, 399, 13, 13, false);
    place(lblSave, 274, 398, 100, 13, false);
    place(imgLine, 43, 428, 329, 3);
    // lblStatus, lblSelectFolder and lblInfo overlap around top 457; of these, only
    // lblSelectFolder starts shown.
    place(lblStatus, 42, 430, 328, 31, false);
    place(lblSelectFolder, 40, 457, 330, 13);
    place(lblInfo, 48, 457, 321, 42, false);
    place(imgPodlojkaEdt, 83, 484, 169, 28);
    place(edtPath, 89, 491, 163, 16);
    place(btnOpen, 254, 484, 70, 28);
    // The bar covers the path box and button together: 83 + 241 = 324, where btnOpen also ends
    // (254 + 70). With a maximum of 100, its position reads as a percentage.
    place(Progress, 83, 484, 241, 28, false);
    Progress.SetMax(100);
    // The two link lines also sit in the path area and start hidden.
    place(lblAdminLink, 45, 492, 320, 13, false);
    place(lblForumLink, 45, 505, 320, 13, false);
    place(btnInstall, 172, 527, 67, 28);
    place(lblAchtung, 31, 560, 67, 13, false);
    place(lblBublished, 98, 559, 295, 43, false);
    place(lblVersion, 497, 580, 140, 13);
    place(Label1, 643, 579, 150, 13);
    // The strip starts at 881, past kNarrowWidth (811), so the narrow window cuts it and btnUp and
    // btnDwn off. At full width it ends at 881 + 135 = 1016.
    place(RVImageScroll, 881, 26, 135, 547);
    RVImageScroll.SetSpaceImages(2);
    // Pictures are limited to 135 high, the strip's own width.
    RVImageScroll.SetMaxImageHeight(135);
    RVImageScroll.SetMargin(3);
    RVImageScroll.SetScrollSpeed(15);
    RVImageScroll.SetDrawShadow(true);
    place(btnUp, 902, 3, 94, 23);
    place(btnDwn, 902, 575, 94, 23);
    mnuLog.SetVisible(false);
    // These controls get no bounds here and are only hidden.
    for (gui::Control* hidden : std::initializer_list<gui::Control*>{
             &lblToolBar, &lblToolBarAbout, &lblFavorite, &lblShorcut, &chkToolBar, &chkFavorite, &chkShorcut,
             &imgFinishFrame, &Image2, &GamePathInner, &VelaLabelColor1}) {
        hidden->SetVisible(false);
    }

    // Only these seven events are wired here; edtPath gets both a change handler and a click
    // handler.
    btnOpen.OnClick = [this](gui::Control&) { btnOpenClick(); };
    btnTypeInstall.OnClick = [this](gui::Control&) { btnTypeInstallClick(); };
    edtPath.OnChange = [this](gui::Control&) { edtPathChange(); };
    edtPath.OnClick = [this](gui::Control&) { edtPathClick(); };
    imgLang.OnClick = [this](gui::Control&) { imgLang3Click(); };
    btnInstall.OnClick = [this](gui::Control&) { btnInstallClick(); };
    btnExit.OnClick = [this](gui::Control&) { btnExitClick(); };
}

// The format is not used; the picture is decoded from the bytes alone, and the index is narrowed
// to int for the strip.
void TfrmMain::ScrinLoad(scrins::ScrinFormat format, std::span<const uint8_t> bytes, uint32_t index) {
    (void)format;
    // The strip keeps decoded pictures; one that cannot be decoded has no
    // place in it.
    auto picture = gui::Picture::Decode(bytes);
    if (picture) QXScrinsReaderScrinLoad(*picture, static_cast<int>(index));
}

// It runs from the destructor, before the members go. The folder lock is released first, then the
// message inbox is dropped.
void TfrmMain::FormDestroy() {
    UnlockGameFolder();
    inbox_.reset();
}

// Example: in hand-off mode, after kReady was sent and before any result, the mod manager gets
// kFailed (40000). Otherwise nothing is sent, and the program ends when its loop next checks
// Terminated().
void TfrmMain::Terminate() {
    if (HandOff && readySent_ && !resultSent_) SendToManager(main_window::kFailed);
    terminated_ = true;
}

// Errors go through the engine's dialog service, not a dialog of the window's own.
void TfrmMain::ShowError(std::u16string_view text, std::u16string_view caption) {
    services_.engine.dialogs.show_error(text, caption);
}

}  // namespace brindle
