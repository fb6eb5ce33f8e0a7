// The run: the install button, the start of an install or uninstall run
// with its lock and checks, the manager's events while it runs, and the
// end of the run (registration, the result for the mod manager).
//
// The pages the window shows around the run are kept to their seams here
// (ShowProgressPage, ShowFinishPage): the visible page flow builds on
// them.

#include "app/frm_main.h"
#include "app/uninstaller_place.h"

#include "base/md5.h"
#include "base/path.h"
#include "base/text.h"
#include "platform/file_util.h"

namespace brindle {

using namespace main_window;

namespace {

// The smallest program file that can be a package.
constexpr uint64_t kMinimumPackageSize = 8024;
// Status lines the description label shows.
constexpr size_t kShownLogLines = 100;

}  // namespace

void TfrmMain::btnInstallClick() {
    if (!ChecksBeforeRun()) return;
    if (HandOff) {
        StartInstall();
        return;
    }
    switch (Step) {
        case 0: break;
        case 1: StartInstall(); return;
        case 2: ShowFinishPage(); return;
        default: CloseAfterFinish(); return;
    }
    // Leaving the selection page: the model can no longer be changed.
    imgLine.SetVisible(false);
    imgRPM.SetVisible(false);
    lblModName.SetShowHint(false);
    lblNameReplaseModel.SetVisible(false);
    lblReplaseModelText.SetVisible(false);
    btnRPM.SetVisible(false);
    lblReplaseModel.Visible = false;
    // The partner-offer page comes before the run when offers were loaded;
    // none are in this build.
    Step = 1;
    StartInstall();
}

void TfrmMain::StartInstall() {
    const std::u16string lockName = utf8_to_utf16(PathHash(zuActionManager.GamePath()));
    if (!LockGameFolder(lockName)) {
        if (HandOff) {
            // Another installer works on this folder: the mod manager hears
            // that this one cannot, and it ends.
            SendToManager(kFailed);
            Terminate();
            return;
        }
        ShowError(Phrase(window_phrase::kAnotherInstallation), u"");
        return;
    }
    const bool installer = zuActionManager.Installator();
    if (zuActionManager.AutoInstall() && GameRunning(kGameExeList)) {
        ShowError(Phrase(installer ? window_phrase::kGameRunningInstall : window_phrase::kGameRunningUninstall), u"");
        UnlockGameFolder();
        return;
    }
    ++Step;
    if (!zuActionManager.AutoInstall() && !RunFinished) {
        SetEditPath(EnsureFolder(zuActionManager.GamePath()));
        FollowEditPath();
    }
    if (RunFinished) return;

    FileSystem& files = services_.engine.files;
    if (zuActionManager.AutoInstall()) {
        const std::u16string folder = uninstaller_folder(zuActionManager.GamePath());
        createdFolder_.clear();
        if (!folder_exists(files, folder) && create_folders(files, folder)) createdFolder_ = folder;
    }
    zuActionManager.SetUninstallFile(UninstallFileOfRun());
    SetCreatingBacup();
    if (zuActionManager.FileSize(zuActionManager.FileName()) > kMinimumPackageSize) ShowProgressPage(installer);

    btnTypeInstall.SetEnabled(false);
    chkSave.SetEnabled(false);
    btnInstall.SetEnabled(false);
    Running = true;
    btnExit.SetEnabled(false);
    if (HandOff) handOffRunStarted_ = true;
    runWasInstaller_ = installer;
    finishRaised_ = false;

    (void)zuActionManager.Start();

    if (!finishRaised_) {
        // The run was refused before it began (the uninstaller could not be
        // written, its box said why): nothing changed, and the window must
        // not stay locked in its running state.
        Running = false;
        btnExit.SetEnabled(true);
        btnInstall.SetEnabled(true);
        RemoveCreatedFolder();
        UnlockGameFolder();
        if (HandOff) {
            SendToManager(kFailed);
            Terminate();
        }
    }
}

void TfrmMain::ShowProgressPage(bool installer) {
    HideSetupControls();
    lblDescription.SetCaption(u"");
    lblDescription.SetVisible(true);
    lblDescription.SetHeight(195);
    VelaSlider1.SetHeight(195);
    Progress.SetVisible(true);
    lblModName.SetCaption(Phrase(installer ? window_phrase::kInstallingTitle : window_phrase::kUninstallingTitle));
    lblStatus.SetCaption(Phrase(installer ? window_phrase::kInstallingWait : window_phrase::kUninstallingWait));
    lblStatus.SetVisible(true);
    lblModName.SetLeft(lblDescription.Left());
    lblModName.SetVisible(true);
}

void TfrmMain::HideSetupControls() {
    for (gui::Control* control : std::initializer_list<gui::Control*>{
             &btnOpen, &imgPodlojkaEdt, &edtPath, &lblSelectFolder, &Progress, &btnTypeInstall, &lblTypeInstall,
             &chkSave, &lblSave, &btnInstall, &lblModName, &lblAutorName, &lblUploaderCaption, &lblUploaderText,
             &lblAutorNameCaption, &lblEmailCaption, &lblEmailText, &lblWebText, &lblWebCaption, &chkCustomInstall,
             &chkUserInstall, &lblCustomInstall, &lblUserInstall}) {
        control->SetVisible(false);
    }
    // So that a language change does not show them again.
    QXCustomHeaderData.Visible = false;
    QXUpploaderDescriptionData1.Visible = false;
}

void TfrmMain::zuActionManagerProgress() {
    const uint64_t max = zuActionManager.ProgressMax();
    if (max != 0) {
        const int64_t share = static_cast<int64_t>(zuActionManager.Progress() * 100 / max) - OfferShare;
        Progress.SetPosition(static_cast<int>(std::min<int64_t>(share, Progress.Max())));
    }
    if (ProcessMessages) ProcessMessages();
}

void TfrmMain::zuActionManagerAction(std::u16string& wPath, std::u16string& wData) {
    std::vector<std::u16string>& log = zuActionManager.ActionLog();
    log.push_back(wData + wPath);
    const size_t first = log.size() > kShownLogLines ? log.size() - kShownLogLines : 0;
    std::u16string shown;
    for (size_t i = first; i < log.size(); ++i) shown += log[i] + u"\n";
    if (log.size() < kShownLogLines) shown += u"\n";
    lblDescription.SetCaption(std::move(shown));
    VelaSlider1.SetPosition(VelaSlider1.Max());
}

void TfrmMain::zuActionManagerError() {
    RVImageScroll.ClearEntries();
    Progress.SetPosition(Progress.Max());
    PartnerInstall = false;
}

bool TfrmMain::RunSucceeded() const {
    return zuActionManager.LastOutcome() == RunOutcome::Completed && !zuActionManager.Reversing();
}

void TfrmMain::RemoveCreatedFolder() {
    // Only while it is empty: the game folder is left as the run found it.
    if (!createdFolder_.empty()) (void)services_.engine.files.remove_folder(createdFolder_);
    createdFolder_.clear();
}

void TfrmMain::zuActionManagerFinish() {
    finishRaised_ = true;
    const bool succeeded = RunSucceeded();
    if (!succeeded) RemoveCreatedFolder();
    if (HandOff) {
        if (succeeded) {
            zuActionManager.SetSelfDelete(true);
            if (runWasInstaller_) {
                SaveModInfo();
            } else {
                RemoveModInfo();
                DeleteShorcutFromProgramms();
            }
        }
        SendToManager(succeeded ? kSucceeded : kFailed);
        Running = false;
        RunFinished = true;
        UnlockGameFolder();
        Terminate();
        return;
    }
    if (!succeeded) {
        zuActionManager.SetSelfDelete(false);
    } else {
        zuActionManager.SetSelfDelete(true);
        CompleteRun();
    }
    if (!PartnerInstall) FinishRun();
}

void TfrmMain::CompleteRun() {
    std::u16string line = Phrase(runWasInstaller_ ? window_phrase::kCompletingInstall
                                                  : window_phrase::kCompletingUninstall);
    std::u16string prefix;
    zuActionManagerAction(line, prefix);
    VelaSlider1.SetPosition(VelaSlider1.Max());
}

void TfrmMain::FinishRun() {
    Progress.SetPosition(100);
    RunFinished = true;
    if (!HandOff) ShowFinishPage();
    Running = false;
    btnExit.SetEnabled(true);
    if (RunSucceeded() && zuActionManager.AutoInstall()) {
        if (runWasInstaller_) {
            SaveModInfo();
            CreateShorcutToProgramms();
        } else {
            RemoveModInfo();
            DeleteShorcutFromProgramms();
        }
    }
    if (zuActionManager.AutoInstall() && !HandOff && services_.app.messages) {
        // The mod manager, when it runs, refreshes its list.
        (void)services_.app.messages->send(kManagerMainClass, u"",
                                           WindowMessage{kHandOffMessage, kRunEnded, 0});
    }
}

void TfrmMain::ShowFinishPage() {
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
    // The texts of the finish page follow the language.
    zuLangManager.RaiseLangChange(zuLangManager.rDefaultLanguage());
    lblInfo.SetVisible(true);
    ++Step;
}

void TfrmMain::CloseAfterFinish() {
    Finished();
    Terminate();
}

void TfrmMain::btnExitClick() {
    btnExit.SetEnabled(false);
    if (Running) return;
    // Finished saves the settings (only after a run) and closes.
    if (RunFinished) {
        Finished();
    } else {
        Close();
    }
    Terminate();
}

}  // namespace brindle
