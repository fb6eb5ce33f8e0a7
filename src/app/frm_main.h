#pragma once
// TfrmMain: the installer's main window. One program serves as installer
// and as uninstaller (the package's "V1" mode byte says which), shown as a
// window or, when the mod manager hands a run over on the command line,
// hidden and driven by window messages.
//
// The code is split by job:
//   frm_main.cpp               controls, members, FormDestroy, the end
//   frm_main_create.cpp        FormCreate, start-up in order
//   frm_main_settings.cpp      game folder, saved settings, folder handlers
//   frm_main_handoff.cpp       command-line hand-off, WndProc, the lock
//   frm_main_run.cpp           the install button, the run and its finish
//   frm_main_pages.cpp         the progress and finish pages
//   frm_main_log.cpp           the status log and its menu
//   frm_main_registration.cpp  the registration calls, delegated
//   frm_main_views.cpp         the name and description shown (the "V1" view)
//   frm_main_presentation.cpp  dragging, description scrolling, screenshot
//                              viewers, links, the model chooser button
//
// The window holds every engine component as a member (the manager, the
// data records, the install actions) and the skinned controls of its
// design. System services come in through MainWindowServices.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "actions/install_actions.h"
#include "app/TzuLangManager.h"
#include "app/game_folder_check.h"
#include "app/frm_main_offers.h"
#include "app/frm_main_offers_session.h"
#include "app/frm_rpm.h"
#include "app/frm_scrin_shot.h"
#include "app/image_control.h"
#include "app/main_model_choice_view.h"
#include "app/main_xtag_view.h"
#include "app/mod_registration.h"
#include "app/partner_offer_api.h"
#include "app/window_languages.h"
#include "app/window_phrases.h"
#include "app/tm_params.h"
#include "controls/TRVImageScroll.h"
#include "controls/TRVLabel.h"
#include "controls/TzuAlphaShow.h"
#include "controls/VelaCheckBox.h"
#include "controls/VelaImageButton.h"
#include "controls/VelaLabelButton.h"
#include "controls/VelaLabelColor.h"
#include "controls/VelaProgressPng.h"
#include "controls/VelaSlider.h"
#include "controls/VelaStechButton.h"
#include "engine/action_manager.h"
#include "gui/edit_box.h"
#include "gui/form.h"
#include "gui/popup_menu.h"
#include "gui/taskbar_progress.h"
#include "platform/app_services.h"
#include "platform/registry.h"
#include "platform/url_opener.h"
#include "presentation/mod_description_data.h"
#include "presentation/model_choice_data.h"
#include "presentation/screenshot_reader.h"
#include "presentation/screenshot_view.h"
#include "presentation/xtag_data.h"

namespace brindle {

// Everything the window needs from the system.
struct MainWindowServices {
    EngineServices engine;  // its registry must be set
    AppServices app;
    gui::GuiContext gui;
    // The running program: the package it reads (an installer or an
    // uninstaller).
    std::u16string program_path;
    // The drive part of the system folder ("C:"); empty where the system
    // has no drives (the default game folder then starts at the root).
    std::u16string system_drive;
    // The command line after the program's name.
    std::vector<std::u16string> arguments;
    // Whether app.folder_browser can show a picker; without one the
    // window's own chooser (ShowOwnFolderChooser) is used.
    bool folder_browser_available = true;
    // What a Start-menu shortcut runs the uninstaller with (empty: the
    // uninstaller itself), see RegistrationServices.
    std::u16string shortcut_runner;
    // The partner-offer SDK (unbound: no offers, no offers page) and the
    // offer texts the window never shows (compared whole and exactly).
    PartnerOfferApi offers = {};
    std::vector<std::u16string> suppressed_offers = {};
    // The uninstaller's shortcut goes to the desktop's applications menu
    // (Linux), not to the Start menu: the finish page says so.
    bool desktop_menu = false;
    // The user's home folder on a system without drives (Linux): where the
    // game folder box starts when nothing was saved; empty: the root.
    std::u16string home_folder = {};
};

// Fixed texts of the window.
namespace main_window {
inline constexpr std::u16string_view kGameName = u"GTA San Andreas";
inline constexpr std::u16string_view kGameExeList = kGameExecutableList;
inline constexpr std::u16string_view kSettingsKeyPrefix = u"SOFTWARE\\Tessaly\\";
inline constexpr std::u16string_view kLanguageKey = u"Tessaly";
inline constexpr std::u16string_view kManualFolderName = u"Tessaly mods";
// The window classes of the hand-off: ours, the mod manager's utility
// window, and the mod manager's main window (told about normal runs).
inline constexpr std::u16string_view kMainWindowClass = u"TfrmMain";
inline constexpr std::u16string_view kHandOffCaptionSuffix = u"_MOD";
inline constexpr std::u16string_view kManagerUtilityClass = u"TPUtilWindow";
inline constexpr std::u16string_view kManagerMainClass = u"TfrmMain_Corvex104832";
// Message 1043 (WM_USER + 19) and the meanings of its wParam.
inline constexpr uint32_t kHandOffMessage = 1043;
inline constexpr uint64_t kReady = 20002;
inline constexpr uint64_t kStartNow = 20003;
inline constexpr uint64_t kSucceeded = 40513;
inline constexpr uint64_t kFailed = 40000;
inline constexpr uint64_t kRunEnded = 666;
// Window widths with and without screenshots.
inline constexpr int kWidth = 1095;
inline constexpr int kNarrowWidth = 811;
inline constexpr int kHeight = 601;
}  // namespace main_window

class TfrmMain : public gui::Form, private ScreenshotView, private ModDescriptionView {
public:
    explicit TfrmMain(MainWindowServices services);
    ~TfrmMain() override;

    // Start-up, as the platform runs it after construction. Separate from
    // the constructor so that a program (or test) can attach its hooks
    // first.
    void FormCreate();
    void FormDestroy();

    // Hooks the program sets.
    // Shows the language picker modally; `owned` is false on the first
    // start (no owner window). Without a hook no picker is shown.
    std::function<void(bool owned)> ShowLanguagePicker;
    // Lets the window thread handle what is pending (the message loop's
    // ProcessMessages), called from the progress handler during a run.
    std::function<void()> ProcessMessages;
    // Folder picker drawn by the window's own toolkit, used where the
    // system offers none; nullopt when cancelled.
    std::function<std::optional<std::u16string>(std::u16string_view title, std::u16string_view start,
                                                 std::u16string_view list, bool check)>
        ShowOwnFolderChooser;
    // The window's taskbar button, which shows the run's progress (none:
    // nothing shows it).
    gui::TaskbarProgress* Taskbar = nullptr;
    // Waits at most `ms` for input to the window (the back end's
    // WaitEvent); the finish page's pause passes its time in it. Without
    // it the pause is skipped, since nothing could pass the time.
    std::function<void(uint32_t ms)> WaitMessages;

    // The application was asked to end (Application->Terminate): the
    // program leaves its message loop.
    bool Terminated() const { return terminated_; }
    const std::u16string& ApplicationTitle() const { return applicationTitle_; }
    const std::u16string& Caption() const { return caption_; }
    // Start-up refused the package ("Incorrect data!"): the program ends
    // with the exit code of a damaged package.
    bool PackageRefused() const { return packageRefused_; }
    // Whether the main window is shown when the message loop starts.
    bool ShowMainForm() const { return showMainForm_; }

    // Reads the mod manager's messages that arrived (hand-off mode) and
    // handles them; true when there was one.
    bool PollWindowMessages();
    // Waits up to `ms` for a message of the mod manager (hand-off mode).
    void WaitWindowMessages(uint32_t ms);
    // The window procedure's part for messages of other programs.
    void WndProc(const WindowMessage& message);

    // ---- Part of start-up and the run, public for the program and tests.
    static int ReadCommandLine(std::span<const std::u16string> args, TMParams& params) {
        return params.ReadParams(args);
    }
    bool LockGameFolder(std::u16string_view folder);
    void UnlockGameFolder();
    bool GameFolderLocked() const { return lock_ != nullptr; }

    // Game folder and settings.
    bool FolderHasGame(std::u16string_view folder, std::u16string_view list);
    bool GameRunning(std::u16string_view list);
    std::u16string EnsureFolder(std::u16string_view path);
    std::u16string BrowseForFolder(std::u16string_view title, std::u16string_view initial, std::u16string_view list,
                                   bool check);
    void LoadSettingToRegistry(std::u16string_view game);
    void SaveSettingToRegistry(std::u16string_view game);
    void SavePathToRegistry(std::u16string_view game);
    void SaveLang();
    void Finished();
    // The checks before a run 1 and 2; false when the run must not start.
    bool ChecksBeforeRun();

    // Handlers.
    void btnOpenClick();
    void btnTypeInstallClick();
    void edtPathChange();
    void edtPathClick();
    void imgLang3Click();
    void btnInstallClick();
    void btnExitClick();
    // The window's close request (close box, Alt+F4, a close message): a
    // run in progress refuses it, so the window holding the engine stays.
    void FormClose(gui::TCloseAction& action);
    // The status log's menu on the finish page.
    void mnuLogPopup();
    void Copytoclipboard1Click();

    // The run.
    void StartInstall();
    void HideSetupControls();
    void ShowFinishPage();
    void FinishRun();
    void CompleteRun();
    void CloseAfterFinish();
    void zuActionManagerProgress();
    void zuActionManagerAction(std::u16string& wPath, std::u16string& wData);
    void zuActionManagerError();
    void zuActionManagerFinish();
    void zuLangManagerLangChange(std::u16string_view languageName);
    void ShowPublishWarning();

    // Registration (delegated).
    void SaveModInfo();
    void RemoveModInfo();
    void CreateShorcutToProgramms();
    void DeleteShorcutFromProgramms();
    void SetCreatingBacup();
    int GetCurrentAccount(std::u16string_view game);
    void zuActionManagerSetAccount(std::u16string& wPath, std::u16string& wData);
    // Where this run's uninstaller goes.
    std::u16string UninstallFileOfRun();

    // Partner offers (frm_main_offers.cpp).
    bool LoadPartnerOffers();
    void ShowPartnerPage();
    void chkCustomInstallClick();
    void chkUserInstallClick();
    void StorePartnerChoice();
    // Starts the installation of the chosen offers after the mod; clears
    // PartnerInstall when nothing could be started.
    void StartPartnerInstall();
    // The SDK's install callback (SDK threads only): message 1126.
    static uint32_t C32_CALL PartnerInstallCallback(const char16_t* status, uint32_t progress, uint32_t finish);
    // The handler of message 1126.
    void PartnerProgress(const PartnerProgressMessage& message);
    bool IsSuppressedOffer(std::u16string_view text) const;
    // The offer lines leave with the offers page, and come back with it
    // when a run is refused before it began.
    void HideOfferLines();
    void RestoreOfferLines();
    const PartnerOfferSession& PartnerOffers() const { return partnerOffers_; }

    // Window phrase `n` (counting from 1) in the current language.
    std::u16string Phrase(int n) const { return WindowPhrase(zuLangManager, n); }

    // ---- Members (see the start-up description of the window).
    gui::Point DragStart{0, 0};
    gui::Point ViewerCentre{0, 0};
    int CurrentAccount = 0;
    int ShownShot = -1;
    // The strip's screenshot shown large behind the wide window's open
    // middle (-1: none yet): the first one, then the one last clicked.
    int BackdropShot = -1;
    std::u16string ManualPath;
    std::u16string AutoPath;
    bool RunFinished = false;
    int ActiveViewer = 0;
    bool HandOff = false;
    // The mod manager's utility window (class and name) found at start-up
    // in hand-off mode.
    std::optional<std::u16string> ManagerWindow;
    int Step = 0;
    bool HasOffers = false;
    std::vector<std::unique_ptr<TchkItem>> Offers;
    bool PartnerInstall = false;
    bool Running = false;
    int OfferShare = 0;
    bool OverText = false;
    TMParams MParams;

    // ---- Engine components.
    TQXActionManager zuActionManager;
    TQXModDescriptionData QXModDescriptionData;
    TQXScrinsReader QXScrinsReader;
    TQXXTEGData QXXTEGData;
    TQXCustomHeaderData QXCustomHeaderData;
    TQXUpploaderDescriptionData QXUpploaderDescriptionData1;
    TQXReplaseModel lblReplaseModel;
    InstallActionSet Actions;
    TzuLangManager zuLangManager;
    WindowLanguages Languages;
    ModRegistration Registration;
    // Fades the window in when shown and out when closed (speed 20); the
    // window's close guard decides before it (see the constructor).
    controls::TzuAlphaShow zuAlphaShow;

    // ---- Controls, in the order of the design.
    TImage imgBack;
    TImage imgRPM;
    controls::VelaStechButton imgLang;
    controls::VelaStechButton btnExit;
    TImage imgReplaseModel;
    controls::VelaLabelColor lblNameReplaseModel;
    controls::VelaLabelColor lblReplaseModelText;
    controls::VelaStechButton btnRPM;
    TImage imgModFrame;
    controls::VelaLabelColor lblModName;
    controls::VelaLabel lblDescription;
    controls::VelaSlider VelaSlider1;
    controls::VelaCheckBox chkCustomInstall;
    controls::VelaLabelColor lblCustomInstall;
    controls::VelaCheckBox chkUserInstall;
    controls::VelaLabelColor lblUserInstall;
    TImage imgAutorFrame;
    controls::VelaLabelColor lblAutorNameCaption;
    controls::VelaLabelColor lblAutorName;
    controls::VelaLabelColor lblEmailCaption;
    controls::VelaLabelColor lblEmailText;
    controls::VelaLabelColor lblWebCaption;
    controls::VelaLabelColor lblWebText;
    controls::VelaLabelColor lblUploaderCaption;
    controls::VelaLabelColor lblUploaderText;
    controls::VelaLabelColor lblTypeInstall;
    controls::VelaLabelButton btnTypeInstall;
    controls::VelaCheckBox chkSave;
    controls::VelaLabelColor lblSave;
    TImage imgLine;
    controls::VelaLabelColor lblStatus;
    controls::VelaLabelColor lblSelectFolder;
    controls::VelaLabel lblInfo;
    TImage imgPodlojkaEdt;
    gui::EditBox edtPath;
    controls::VelaStechButton btnOpen;
    controls::VelaProgressPng Progress;
    controls::VelaLabelColor lblAdminLink;
    controls::VelaLabelColor lblForumLink;
    controls::VelaStechButton btnInstall;
    controls::VelaLabelColor lblAchtung;
    controls::VelaLabelColor lblBublished;
    controls::VelaLabelColor lblVersion;
    controls::VelaLabelColor Label1;
    controls::TRVImageScroll RVImageScroll;
    controls::VelaImageButton btnUp;
    controls::VelaImageButton btnDwn;
    gui::PopupMenu mnuLog;
    // Always hidden.
    controls::VelaLabelColor lblToolBar;
    controls::VelaLabelColor lblToolBarAbout;
    controls::VelaLabelColor lblFavorite;
    controls::VelaLabelColor lblShorcut;
    controls::VelaCheckBox chkToolBar;
    controls::VelaCheckBox chkFavorite;
    controls::VelaCheckBox chkShorcut;
    TImage imgFinishFrame;
    TImage Image2;
    TImage GamePathInner;
    controls::VelaLabelColor VelaLabelColor1;

    // ---- Presentation (the record views, the secondary windows, links).
    // Links the records to the window's views and creates the viewers and
    // the model chooser; start-up calls it before the package is read.
    void ConnectRecordViews();
    void imgBackMouseDown(gui::TMouseButton button, int x, int y);
    void imgBackMouseMove(int x, int y);
    void VelaSlider1Scroll(int position);
    void lblDescriptionCaptionChange(int max);
    void lblDescriptionMouseEnter();
    void lblDescriptionMouseLeave();
    // True when the wheel moved the description.
    bool FormMouseWheelUp();
    bool FormMouseWheelDown();
    void QXScrinsReaderScrinLoad(const gui::Picture& picture, int index);
    void btnUpClick();
    void btnDwnClick();
    void RVImageScrollImageClick(const gui::Picture& picture, int index);
    void Label1Click();
    void lblForumLinkClick();
    void lblAdminLinkClick();
    void lblUploaderTextClick();
    void lblAutorNameClick();
    void btnRPMClick();
    // Opens an address with the system's default handler.
    void OpenUrl(std::u16string_view address);
    // What opens the window's links (none: they open nothing).
    UrlOpener* Links = nullptr;
    // The two screenshot viewers, used alternately, and the model chooser.
    std::array<std::unique_ptr<TfrmScrinShot>, 2> ShotViewers;
    std::unique_ptr<TfrmRPM> ModelWindow;
    MainModelChoiceView* ModelView() const { return modelView_.get(); }

    // The services, for the program and tests.
    const MainWindowServices& Services() const { return services_; }

private:
    void CreateControls();
    void ScrinLoad(scrins::ScrinFormat format, std::span<const uint8_t> bytes, uint32_t index) override;
    // The record views (frm_main_views.cpp).
    void SetModNameText(std::u16string_view text) override;
    void SetModNameHint(std::u16string_view hint) override;
    void SetModNameVisible(bool visible) override;
    bool ModNameVisible() const override;
    int ModNameWidth() const override;
    int ModNameTextWidth(std::u16string_view text) const override;
    void PlaceModName(int left, int top) override;
    void BringModNameToFront() override;
    void SetDescriptionText(std::u16string_view text) override;
    void SetDescriptionVisible(bool visible) override;
    ViewRect ModNameFrame() const override;
    void SendModNameFrameToBack() override;
    // The presentation (frm_main_presentation.cpp).
    void CreateSecondaryWindows();
    void ConnectPresentation();
    void ShowShot(TfrmScrinShot& viewer, const gui::Picture& picture, int tag);
    // Shows the strip's picture `index` behind the open middle (once: the
    // picture already shown there is not drawn again).
    void ShowBackdrop(const gui::Picture& picture, int index);
    std::unique_ptr<MainModelChoiceView> modelView_;
    std::unique_ptr<MainXTagView> xtagView_;
    // The left button went down on a drag handle.
    bool dragging_ = false;

    // Application->Terminate: the program ends when the loop next looks. A
    // hand-off that announced itself and has not answered answers "failed"
    // first, so the mod manager never waits for nothing.
    void Terminate();
    void SendToManager(uint64_t wparam);
    // The hand-off starts at most one run.
    bool HandOffRunAllowed() const;
    // The progress page a run shows (only for a real package file).
    void ShowProgressPage(bool installer);
    // The finish page's pause: `ms` on the window's clock while the window
    // keeps handling what arrives, so it repaints and moves.
    void PauseHandlingMessages(uint32_t ms);
    // The last run completed every record and rolled nothing back.
    bool RunSucceeded() const;
    // The uninstaller folder this run created, removed again when a failed
    // run left it empty.
    void RemoveCreatedFolder();

    // Settings helpers.
    Registry& Settings() { return *services_.engine.registry; }
    std::u16string ReadSetting(RegistryRoot root, std::u16string_view key, std::u16string_view name);
    void WriteSetting(RegistryRoot root, std::u16string_view key, std::u16string_view name,
                      std::u16string_view value);
    std::u16string PackageValue(std::u16string_view section, std::u16string_view key);
    std::u16string ManualFallback();
    void ShowError(std::u16string_view text, std::u16string_view caption);
    void SetEditPath(std::u16string text);
    // The manager's GamePath follows the folder box.
    void FollowEditPath();

    MainWindowServices services_;
    // After services_: it is made from them, and releases the SDK before
    // they go.
    PartnerOfferSession partnerOffers_{services_.offers};
    // The messages of the SDK's threads, handled when the loop comes round.
    bool PollPartnerMessages();
    std::unique_ptr<NamedLock> lock_;
    std::unique_ptr<MessageInbox> inbox_;
    bool terminated_ = false;
    bool packageRefused_ = false;
    bool showMainForm_ = true;
    bool readySent_ = false;
    bool resultSent_ = false;
    bool handOffRunStarted_ = false;
    // The mode of the run as it started: a rollback turns the manager into
    // an uninstaller for its end.
    bool runWasInstaller_ = true;
    // OnFinish came: the run went through (the manager refuses a run it
    // cannot write an uninstaller for without raising it).
    bool finishRaised_ = false;
    std::u16string createdFolder_;
    std::u16string applicationTitle_;
    std::u16string caption_;
};

}  // namespace brindle
