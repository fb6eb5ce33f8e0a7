// The run: the install button, the start of an install or uninstall run
// with its lock and checks, the manager's events while it runs, and the
// end of the run (registration, the result for the mod manager).
//
// The pages the window shows around the run are in frm_main_pages.cpp,
// the status log in frm_main_log.cpp.

#include "app/frm_main.h"
#include "app/frm_main_pages.h"
#include "app/uninstaller_place.h"

#include "base/md5.h"
#include "base/path.h"
#include "base/text.h"
#include "platform/file_util.h"

namespace brindle {

using namespace main_window;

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
    // An installer with partner offers shows their page here, which moves
    // on to the run itself (Step 1).
    if (zuActionManager.Installator() && HasOffers) {
        ShowPartnerPage();
        return;
    }
    Step = 1;
    StartInstall();
}

void TfrmMain::StartInstall() {
    if (!LockGameFolder(zuActionManager.GamePath())) {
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
    const SelectionPageState selectionPage = KeepSelectionPage(*this);
    // The package was read whole at start-up, so the program file is a
    // real one: every run shows its progress page.
    ShowProgressPage(installer);
    // The player's choice of partner offers is frozen as the run starts.
    HideOfferLines();
    if (installer && !zuActionManager.Reversing()) StorePartnerChoice();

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
        // not stay locked in its running state. The selection page comes
        // back, and the next click tries again.
        RestoreSelectionPage(*this, selectionPage);
        RestoreOfferLines();
        Step = 1;
        Running = false;
        btnExit.SetEnabled(true);
        btnInstall.SetEnabled(true);
        btnTypeInstall.SetEnabled(true);
        chkSave.SetEnabled(true);
        RemoveCreatedFolder();
        UnlockGameFolder();
        if (HandOff) {
            SendToManager(kFailed);
            Terminate();
        }
    }
}

void TfrmMain::zuActionManagerProgress() {
    const uint64_t max = zuActionManager.ProgressMax();
    if (max != 0) {
        const int64_t share = static_cast<int64_t>(zuActionManager.Progress() * 100 / max) - OfferShare;
        Progress.SetPosition(static_cast<int>(std::min<int64_t>(share, Progress.Max())));
    }
    if (Taskbar) Taskbar->SetValue(zuActionManager.Progress(), max);
    // The window repaints, moves and answers clicks while the run goes on;
    // Running and the disabled buttons keep those clicks harmless.
    if (ProcessMessages) ProcessMessages();
}

void TfrmMain::zuActionManagerError() {
    RVImageScroll.ClearEntries();
    RVImageScroll.Invalidate();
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
    if (!succeeded) {
        RemoveCreatedFolder();
        // The rollback read the package's header again, screenshots
        // included; the strip stays empty after a failure.
        RVImageScroll.ClearEntries();
        RVImageScroll.Invalidate();
    }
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
        // Nothing is installed after a failed run, and the finish page
        // must not wait for a partner installation that never starts.
        PartnerInstall = false;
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
    if (PartnerInstall) StartPartnerInstall();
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
            // The finish page was built before the registration numbered a
            // game folder new to it: its text names the Start-menu folder of
            // that account.
            if (!HandOff) zuLangManager.RaiseLangChange(zuLangManager.rDefaultLanguage());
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
    // The player may have turned to other windows during a long run.
    if (Backend()) Backend()->BringToFront();
}

void TfrmMain::CloseAfterFinish() {
    // Finished closes the window: it fades out, and the application ends
    // when the fade-out frees it.
    Finished();
}

void TfrmMain::FormClose(gui::TCloseAction& action) {
    // The run executes inside the install button's handler and its
    // components belong to this window: freeing it now would pull them
    // from under the run.
    if (Running) action = gui::TCloseAction::caNone;
}

void TfrmMain::btnExitClick() {
    btnExit.SetEnabled(false);
    // Enabled again when the run finishes.
    if (Running) return;
    for (auto& viewer : ShotViewers) {
        if (viewer && viewer->Visible()) viewer->Hide();
    }
    // Finished saves the settings (only after a run) and closes. The
    // window fades out; the application ends when the fade-out frees it.
    if (RunFinished) {
        Finished();
    } else {
        Close();
    }
}

}  // namespace brindle
