// The run started from the window or by the mod manager: the lock per game
// folder, the checks, the result messages, registration and rollback.

#include <gtest/gtest.h>

#include "app/main_window_test_support.h"
#include "app/uninstaller_place.h"
#include "base/md5.h"
#include "base/text.h"
#include "platform/file_util.h"

namespace brindle::app_test {
namespace {

using namespace main_window;
namespace phrase = window_phrase;


// Tests drive the main window through whole runs on a simulated Machine: a Process starts the
// form, then either a click on btnInstallClick or a start order from a ModManager in hand-off mode
// runs the package. Afterwards each test inspects the registry, the start menu shortcuts, the
// files, the dialogs shown and the window's flags (Step, Running, RunFinished). folder_key names
// the registry key under kGameKey whose last part is PathHash of a game folder, and Registered
// checks that key under LocalMachine. Lock tests take the per-folder lock from a first Process and
// check that a second Process is refused for the same folder only. Hand-off tests check the
// numbers the manager receives: kReady, then one kSucceeded or kFailed, after which the window
// terminates.
std::u16string folder_key(std::u16string_view folder) { return kGameKey + u"\\" + utf8_to_utf16(PathHash(folder)); }

class MainWindowRun : public ::testing::Test {
protected:
    void SetUp() override {
        machine.AddRememberedGame(kGame);
        machine.AddGame(kOtherGame);
    }

    bool Registered(std::u16string_view folder) {
        // The result is tested before it is dereferenced, so an empty result and a false value
        // both count as not registered.
        auto exists = machine.registry.key_exists(RegistryRoot::LocalMachine, folder_key(folder));
        return exists && *exists;
    }

    // One Machine per test: every Process made in a test shares its files, registry, processes and
    // locks, so what one Process leaves behind is seen by the next.
    Machine machine;
};

TEST_F(MainWindowRun, OneClickInstallsAndRegisters) {
    machine.AddPackage(kInstaller);
    Process p(machine, kInstaller);
    TfrmMain& w = p.Start();
    w.btnInstallClick();

    EXPECT_EQ(w.Step, 3);  // 0 -> 1 -> 2 -> finish page
    EXPECT_TRUE(w.RunFinished);
    EXPECT_FALSE(w.Running);
    EXPECT_TRUE(w.btnExit.Enabled());
    // The folder lock is released when the run ends, so a later installer for kGame is not
    // refused.
    EXPECT_FALSE(w.GameFolderLocked());
    EXPECT_TRUE(Registered(kGame));
    EXPECT_EQ(machine.startMenu.shortcut_count(), 1u);
    // The uninstaller is written at the place uninstaller_place derives from the game folder and
    // the file name car.exe.
    EXPECT_TRUE(file_exists(machine.files, uninstaller_place(kGame, u"car.exe", u"")));
    EXPECT_EQ(w.lblStatus.Caption(), w.Phrase(phrase::kInstallSucceeded));
    // After success the install button's caption turns into the finish phrase.
    EXPECT_EQ(w.btnInstall.Caption(), w.Phrase(phrase::kFinish));
}

TEST_F(MainWindowRun, UninstallerRemovesTheRecordAndTheShortcut) {
    machine.AddPackage(kInstaller);
    {
        // The install runs in its own scope, so its Process is gone before the uninstaller Process
        // starts on the same Machine.
        Process p(machine, kInstaller);
        p.Start().btnInstallClick();
    }
    // The install must leave exactly one shortcut, or the zero expected after the uninstall would
    // prove nothing.
    ASSERT_EQ(machine.startMenu.shortcut_count(), 1u);
    const std::u16string uninstaller = uninstaller_place(kGame, u"car.exe", u"");
    Process u(machine, uninstaller);
    TfrmMain& w = u.Start();
    w.btnInstallClick();
    EXPECT_TRUE(w.RunFinished);
    EXPECT_EQ(machine.startMenu.shortcut_count(), 0u);
    // The folder key may remain after the uninstall, but its subkeys, the install records, must
    // all be gone.
    auto entries = machine.registry.subkeys(RegistryRoot::LocalMachine, folder_key(kGame));
    ASSERT_TRUE(entries);
    EXPECT_TRUE(entries->empty());
    // A completed uninstall removes its own file when the program ends.
    EXPECT_TRUE(w.zuActionManager.SelfDelete());
    EXPECT_EQ(w.lblStatus.Caption(), w.Phrase(phrase::kRemoveSucceeded));
}

TEST_F(MainWindowRun, ManualRunRegistersNothing) {
    machine.AddPackage(kInstaller);
    (void)machine.registry.write_value(RegistryRoot::LocalMachine, kGameKey, u"InstallType",
                                       RegistryValue::String(u"2"));
    (void)machine.registry.write_value(RegistryRoot::LocalMachine, kGameKey, u"ManualPath",
                                       RegistryValue::String(u"\\mods\\"));
    Process p(machine, kInstaller);
    TfrmMain& w = p.Start();
    // InstallType 2 puts the window in manual mode before the click; without this assert the
    // checks below could pass in automatic mode.
    ASSERT_FALSE(w.zuActionManager.AutoInstall());
    w.btnInstallClick();
    EXPECT_TRUE(w.RunFinished);
    // A manual run ends with the visit-again text rather than the uninstaller place shown after an
    // automatic run.
    EXPECT_EQ(w.lblInfo.Caption(), w.Phrase(phrase::kVisitAgain));
    EXPECT_FALSE(Registered(u"\\mods\\"));
    EXPECT_EQ(machine.startMenu.shortcut_count(), 0u);
    // Nothing is registered for the manual folder, no shortcut is made, and no Tessaly folder
    // appears inside it.
    EXPECT_FALSE(folder_exists(machine.files, u"\\mods\\Tessaly"));
}

TEST_F(MainWindowRun, SecondInstallerOnTheSameFolderIsRefused) {
    machine.AddPackage(kInstaller);
    Process first(machine, kInstaller);
    first.Start();
    // The first Process only takes the lock for kGame, without running, and keeps it while the
    // second Process tries its run.
    ASSERT_TRUE(first.Form().LockGameFolder(kGame));

    Process second(machine, kInstaller);
    TfrmMain& w = second.Start();
    w.btnInstallClick();
    // The refusal is exactly one box, with the another-installation text and an empty caption.
    ASSERT_EQ(second.dialogs.shown().size(), 1u);
    EXPECT_EQ(second.dialogs.shown()[0].text, w.Phrase(phrase::kAnotherInstallation));
    EXPECT_EQ(second.dialogs.shown()[0].caption, u"");
    EXPECT_EQ(w.Step, 1);  // the next click starts at once
    EXPECT_FALSE(w.Running);
    EXPECT_FALSE(w.RunFinished);
    // The refused run registers nothing for kGame.
    EXPECT_FALSE(Registered(kGame));

    // Once the first is done, the second goes ahead.
    first.Form().UnlockGameFolder();
    // Once the first lock is released, the same window succeeds with a single further click.
    w.btnInstallClick();
    EXPECT_TRUE(w.RunFinished);
    EXPECT_TRUE(Registered(kGame));
}

TEST_F(MainWindowRun, InstallersOnTwoFoldersBothRun) {
    machine.AddPackage(kInstaller);
    Process first(machine, kInstaller);
    first.Start();
    // The first Process locks kOtherGame, while the second runs on kGame: locks are per folder, so
    // no box appears.
    ASSERT_TRUE(first.Form().LockGameFolder(kOtherGame));

    Process second(machine, kInstaller);
    TfrmMain& w = second.Start();
    w.btnInstallClick();
    EXPECT_TRUE(second.dialogs.shown().empty());
    EXPECT_TRUE(w.RunFinished);
    EXPECT_TRUE(Registered(kGame));
}

TEST_F(MainWindowRun, FinishPageNamesTheStartMenuFolderOfTheAccountTheRunGaveTheFolder) {
    machine.AddPackage(kInstaller);
    {
        Process first(machine, kInstaller);
        first.Start().btnInstallClick();
        ASSERT_TRUE(first.Form().RunFinished);
        // The first registered folder gets the plain start menu folder name in the uninstaller
        // place text.
        EXPECT_EQ(first.Form().lblInfo.Caption(), first.Form().Phrase(phrase::kUninstallerPlace) + u"GTA San Andreas\"");
    }
    // The second game folder becomes account 2 as the run registers it.
    Process second(machine, kInstaller);
    TfrmMain& w = second.Start();
    // Typing kOtherGame into the box moves the run there; the fixture added that game but did not
    // remember it.
    w.edtPath.SetText(std::u16string(kOtherGame));
    w.btnInstallClick();
    ASSERT_TRUE(w.RunFinished);
    ASSERT_TRUE(Registered(kOtherGame));
    EXPECT_EQ(w.CurrentAccount, 2);
    // Registering a second folder gives it account 2, and its start menu folder name gets the
    // suffix (2); both installs keep their own shortcut, so two exist.
    EXPECT_EQ(w.lblInfo.Caption(), w.Phrase(phrase::kUninstallerPlace) + u"GTA San Andreas(2)\"");
    EXPECT_EQ(machine.startMenu.shortcut_count(), 2u);
}

TEST_F(MainWindowRun, LockThatCannotBeAskedForRefusesTheRun) {
    machine.AddPackage(kInstaller);
    Process p(machine, kInstaller);
    TfrmMain& w = p.Start();
    // The lock request itself fails with an error code; the window treats that like a lock held
    // elsewhere and shows the same box.
    p.locks.fail_with(5);
    w.btnInstallClick();
    ASSERT_EQ(p.dialogs.shown().size(), 1u);
    EXPECT_EQ(p.dialogs.shown()[0].text, w.Phrase(phrase::kAnotherInstallation));
    EXPECT_FALSE(w.RunFinished);
}

TEST_F(MainWindowRun, RunningGameRefusesTheStartUntilItIsClosed) {
    machine.AddPackage(kInstaller);
    Process p(machine, kInstaller);
    TfrmMain& w = p.Start();
    // The game process is set running after start-up, so only the click meets it.
    machine.processes.set_running({u"gta_sa.exe"});
    w.btnInstallClick();
    ASSERT_EQ(p.dialogs.shown().size(), 1u);
    EXPECT_EQ(p.dialogs.shown()[0].text, w.Phrase(phrase::kGameRunningInstall));
    // The refusal leaves the folder unlocked and Step at 1, so the next click tries the whole run
    // again.
    EXPECT_FALSE(w.GameFolderLocked());
    EXPECT_EQ(w.Step, 1);

    machine.processes.set_running({});
    w.btnInstallClick();
    EXPECT_EQ(p.dialogs.shown().size(), 1u);  // no "another installation"
    EXPECT_TRUE(w.RunFinished);
}

TEST_F(MainWindowRun, FailedRunRegistersNothingAndLeavesNoUninstaller) {
    machine.AddPackage(kInstaller, failing_plan("added.txt"));
    // A snapshot of kGame taken before the run lets the test prove that rollback restored the
    // folder exactly.
    const auto before = engine_test::snapshot(machine.files, kGame);
    Process p(machine, kInstaller);
    TfrmMain& w = p.Start();
    w.btnInstallClick();

    // RunFinished marks that the run ended, not that it succeeded.
    EXPECT_TRUE(w.RunFinished);
    EXPECT_EQ(engine_test::snapshot(machine.files, kGame), before);
    const std::u16string uninstaller = uninstaller_place(kGame, u"car.exe", u"");
    EXPECT_FALSE(file_exists(machine.files, uninstaller));
    EXPECT_FALSE(Registered(kGame));
    EXPECT_EQ(machine.startMenu.shortcut_count(), 0u);
    // Unlike the completed uninstall above, a failed run does not mark the program's file for
    // removal at exit.
    EXPECT_FALSE(w.zuActionManager.SelfDelete());
    EXPECT_EQ(w.lblStatus.Caption(), w.Phrase(phrase::kInstallFailed));
    // Failure shows in the status colour kFailedStatusColor, and both help links become visible.
    EXPECT_EQ(w.lblStatus.FontColor(), kFailedStatusColor);
    EXPECT_TRUE(w.lblForumLink.Visible());
    EXPECT_TRUE(w.lblAdminLink.Visible());

    // A retry writes fresh backups: the spent uninstaller is gone.
    w.zuActionManager.SetUninstallFile(uninstaller);
    // With the uninstall file set to a path that no longer exists, SetCreatingBacup must switch
    // backup creation on.
    w.SetCreatingBacup();
    EXPECT_TRUE(w.zuActionManager.CreatingBacup());
}

// The manager refuses a run whose uninstaller cannot be written, before
// anything changes.
void block_uninstaller(Machine& machine) {
    // Opening the temporary file beside the uninstaller place fails with an error code, so the
    // uninstaller cannot be written.
    machine.files.fail_open(uninstaller_place(kGame, u"car.exe", u"") + u".brindle-tmp", 5);
}

TEST_F(MainWindowRun, RunRefusedBeforeItBeganLeavesTheWindowUsable) {
    machine.AddPackage(kInstaller);
    block_uninstaller(machine);
    Process p(machine, kInstaller);
    TfrmMain& w = p.Start();
    w.btnInstallClick();
    // The refused run gives back everything it could have held: not running, both buttons enabled,
    // folder unlocked, nothing registered, and not even the uninstaller folder created.
    EXPECT_FALSE(w.Running);
    EXPECT_FALSE(w.RunFinished);
    EXPECT_TRUE(w.btnExit.Enabled());
    EXPECT_TRUE(w.btnInstall.Enabled());
    EXPECT_FALSE(w.GameFolderLocked());
    EXPECT_FALSE(Registered(kGame));
    EXPECT_FALSE(folder_exists(machine.files, uninstaller_folder(kGame)));
    EXPECT_FALSE(p.dialogs.shown().empty());  // the manager's box says why
}

TEST_F(MainWindowRun, HandOffRunRefusedBeforeItBeganAnswersFailed) {
    machine.AddPackage(kInstaller);
    block_uninstaller(machine);
    ModManager manager(machine);
    // hand_off_args(kGame) starts the Process in hand-off mode for kGame; nothing runs until the
    // manager orders the start.
    Process p(machine, kInstaller, hand_off_args(kGame));
    TfrmMain& w = p.Start();
    ASSERT_TRUE(manager.OrderStart());
    // Pump delivers the queued window messages, the start order among them, and lets the answers
    // go out.
    p.Pump();
    // The manager gets kReady and then a single result; a run refused before it began still
    // answers kFailed, and the window ends.
    EXPECT_EQ(manager.Received(), (std::vector<uint64_t>{kReady, kFailed}));
    EXPECT_TRUE(w.Terminated());
}

TEST_F(MainWindowRun, StartMessageIsIgnoredWithoutHandOff) {
    machine.AddPackage(kInstaller);
    Process p(machine, kInstaller);
    TfrmMain& w = p.Start();
    // A start order sent straight to WndProc is ignored when the window was not started in
    // hand-off mode: Step stays 0 and nothing runs.
    w.WndProc(WindowMessage{kHandOffMessage, kStartNow, 0});
    EXPECT_EQ(w.Step, 0);
    EXPECT_FALSE(w.Running);
    EXPECT_FALSE(w.RunFinished);
}

TEST_F(MainWindowRun, ExitDuringARunDoesNothing) {
    machine.AddPackage(kInstaller);
    Process p(machine, kInstaller);
    TfrmMain& w = p.Start();
    bool clickedDuringRun = false;
    // The run calls ProcessMessages while it works; the hook clicks Exit from inside it, when the
    // button is disabled and the click must not end the program.
    w.ProcessMessages = [&] {
        // The flag limits the hook to the first call, so later calls during the run click nothing.
        if (clickedDuringRun) return;
        clickedDuringRun = true;
        w.btnExitClick();
        EXPECT_FALSE(w.btnExit.Enabled());
        EXPECT_FALSE(w.Terminated());
    };
    w.btnInstallClick();
    EXPECT_TRUE(clickedDuringRun);
    EXPECT_FALSE(w.Terminated());
    // After the run Exit is enabled again, and one click now ends the program.
    EXPECT_TRUE(w.btnExit.Enabled());
    w.btnExitClick();
    EXPECT_TRUE(w.Terminated());
}

// ---- The hand-off ----------------------------------------------------------

TEST_F(MainWindowRun, HandOffInstallSucceedsRegistersWithoutShortcut) {
    machine.AddPackage(kInstaller);
    ModManager manager(machine);
    Process p(machine, kInstaller, hand_off_args(kGame));
    TfrmMain& w = p.Start();
    ASSERT_TRUE(manager.OrderStart());
    p.Pump();

    EXPECT_EQ(manager.Received(), (std::vector<uint64_t>{kReady, kSucceeded}));
    EXPECT_TRUE(w.Terminated());
    EXPECT_TRUE(Registered(kGame));
    // A hand-off install registers the folder but makes no start menu shortcut and shows no box.
    EXPECT_EQ(machine.startMenu.shortcut_count(), 0u);
    EXPECT_TRUE(p.dialogs.shown().empty());
    // The installer runs with administrator rights and the mod manager
    // without: its hand-off message, and nothing else, may come from below.
    EXPECT_EQ(machine.windows.from_lower_rights(kMainWindowClass), std::vector<uint32_t>{kHandOffMessage});
}

TEST_F(MainWindowRun, HandOffFailureAnswersFailedAndRestores) {
    machine.AddPackage(kInstaller, failing_plan("added.txt"));
    const auto before = engine_test::snapshot(machine.files, kGame);
    ModManager manager(machine);
    Process p(machine, kInstaller, hand_off_args(kGame));
    TfrmMain& w = p.Start();
    ASSERT_TRUE(manager.OrderStart());
    p.Pump();

    EXPECT_EQ(manager.Received(), (std::vector<uint64_t>{kReady, kFailed}));
    EXPECT_TRUE(w.Terminated());
    // Rollback after a failed hand-off run restores the folder to the snapshot taken before it.
    EXPECT_EQ(engine_test::snapshot(machine.files, kGame), before);
    EXPECT_FALSE(Registered(kGame));
}

TEST_F(MainWindowRun, HandOffSecondInstallerOnTheSameFolderAnswersFailed) {
    machine.AddPackage(kInstaller);
    Process first(machine, kInstaller);
    first.Start();
    // The first Process holds kGame's lock; under hand-off the refusal becomes a kFailed answer
    // and the window ends.
    ASSERT_TRUE(first.Form().LockGameFolder(kGame));

    ModManager manager(machine);
    Process p(machine, kInstaller, hand_off_args(kGame));
    TfrmMain& w = p.Start();
    ASSERT_TRUE(manager.OrderStart());
    p.Pump();
    EXPECT_EQ(manager.Received(), (std::vector<uint64_t>{kReady, kFailed}));
    EXPECT_TRUE(w.Terminated());
    EXPECT_FALSE(Registered(kGame));
}

TEST_F(MainWindowRun, HandOffStartsOnceAndWaitsOutARunningGame) {
    machine.AddPackage(kInstaller);
    ModManager manager(machine);
    Process p(machine, kInstaller, hand_off_args(kGame));
    TfrmMain& w = p.Start();
    // The game is set running after start-up, so only the start order meets it.
    machine.processes.set_running({u"gta_sa.exe"});
    ASSERT_TRUE(manager.OrderStart());
    p.Pump();
    // Refused with its box; no result, the installer keeps waiting.
    EXPECT_EQ(manager.Received(), std::vector<uint64_t>{kReady});
    // The window stays open and the manager has only kReady, so it may order the start again.
    EXPECT_FALSE(w.Terminated());
    ASSERT_EQ(p.dialogs.shown().size(), 1u);
    EXPECT_EQ(p.dialogs.shown()[0].text, w.Phrase(phrase::kGameRunningInstall));

    machine.processes.set_running({});
    ASSERT_TRUE(manager.OrderStart());
    ASSERT_TRUE(manager.OrderStart());  // a repeated order starts nothing more
    p.Pump();
    // Two orders arrive but only one kSucceeded follows the kReady.
    EXPECT_EQ(manager.Received(), (std::vector<uint64_t>{kReady, kSucceeded}));
}

TEST_F(MainWindowRun, HandOffUninstallOfAFolderWithoutTheGameIsRefused) {
    // The package is an uninstaller for kGame, yet the hand-off names a folder that holds no game.
    machine.AddPackage(kInstaller, uninstaller_plan(kGame));
    const std::u16string empty = u"\\games\\empty\\";
    (void)create_folders(machine.files, empty);
    ModManager manager(machine);
    Process p(machine, kInstaller, hand_off_args(empty));
    TfrmMain& w = p.Start();
    ASSERT_TRUE(manager.OrderStart());
    p.Pump();

    // The missing game makes the hand-off answer kFailed, after its one box.
    EXPECT_EQ(manager.Received(), (std::vector<uint64_t>{kReady, kFailed}));
    EXPECT_TRUE(w.Terminated());
    // Nothing ran anywhere: not in the folder named, not in AutoPath.
    EXPECT_EQ(w.zuActionManager.GamePath(), empty);
    EXPECT_TRUE(w.zuActionManager.ActionLog().empty());
    ASSERT_EQ(p.dialogs.shown().size(), 1u);
    EXPECT_EQ(p.dialogs.shown()[0].text, w.Phrase(phrase::kNoGameInFolder));
}

TEST_F(MainWindowRun, HandOffUninstallRemovesTheRecord) {
    // Install by hand-off, then run the uninstaller it wrote, by hand-off too.
    machine.AddPackage(kInstaller);
    ModManager manager(machine);
    {
        Process p(machine, kInstaller, hand_off_args(kGame));
        p.Start();
        ASSERT_TRUE(manager.OrderStart());
        p.Pump();
    }
    ASSERT_TRUE(Registered(kGame));
    auto entries = machine.registry.subkeys(RegistryRoot::LocalMachine, folder_key(kGame));
    ASSERT_TRUE(entries);
    // Exactly one install record sits under the folder key; the hand-off uninstall below must
    // remove it.
    ASSERT_EQ(entries->size(), 1u);

    const std::u16string uninstaller = uninstaller_place(kGame, u"car.exe", u"");
    // The second manager uses the name Util2 and hand_off_args passes the same name, so the
    // uninstaller answers that manager.
    ModManager manager2(machine, u"Util2");
    Process u(machine, uninstaller, hand_off_args(kGame, u"Util2"));
    TfrmMain& w = u.Start();
    // The Process started from the uninstaller file is not an installer.
    EXPECT_FALSE(w.zuActionManager.Installator());
    ASSERT_TRUE(manager2.OrderStart(u"Util2"));
    u.Pump();
    EXPECT_EQ(manager2.Received(), (std::vector<uint64_t>{kReady, kSucceeded}));
    entries = machine.registry.subkeys(RegistryRoot::LocalMachine, folder_key(kGame));
    ASSERT_TRUE(entries);
    EXPECT_TRUE(entries->empty());
}

}  // namespace
}  // namespace brindle::app_test
