// Start-up of the main window in its four combinations: installer or
// uninstaller, shown or handed over by the mod manager.

#include <gtest/gtest.h>

#include "app/main_window_test_support.h"
#include "base/md5.h"
#include "base/text.h"

namespace brindle::app_test {
namespace {

using namespace main_window;
namespace phrase = window_phrase;

// Returns its argument as a plain gui::Control*, so that pointers to controls of different types
// can share one braced list; the range-for needs a single element type to deduce the list.
gui::Control* C(gui::Control* control) { return control; }

// Each test starts on a machine where kGame is already known, with English saved as the language
// and the folder saved as AutoPath. A plain start therefore finds the folder without asking and
// skips the language picker.
class MainWindowStartup : public ::testing::Test {
protected:
    void SetUp() override {
        machine.AddRememberedGame(kGame);
    }

    Machine machine;
};

// A plain installer with no arguments: the window is shown, the game folder comes from AutoPath,
// and only the folder-selection controls are visible. Progress, status, save and screenshot
// controls stay hidden.
TEST_F(MainWindowStartup, InstallerShowsTheSelectionPage) {
    machine.AddPackage(kInstaller);
    Process p(machine, kInstaller);
    TfrmMain& w = p.Start();

    EXPECT_FALSE(w.Terminated());
    EXPECT_TRUE(w.ShowMainForm());
    EXPECT_FALSE(w.HandOff);
    // The same text must reach the form caption, the application title and the headless backend's
    // title, so a change to any one of these title paths shows up here.
    EXPECT_EQ(w.Caption(), u"Новый автомобиль");
    EXPECT_EQ(w.ApplicationTitle(), u"Новый автомобиль");
    EXPECT_EQ(p.backend.Title(), u"Новый автомобиль");  // what the task bar shows
    EXPECT_EQ(w.zuActionManager.GamePath(), kGame);
    EXPECT_EQ(w.edtPath.Text(), kGame);
    // An installer started without a hand-off still sets AutoInstall; SelfDelete stays off.
    EXPECT_TRUE(w.zuActionManager.AutoInstall());
    EXPECT_FALSE(w.zuActionManager.SelfDelete());
    for (gui::Control* shown : {C(&w.lblTypeInstall), C(&w.btnTypeInstall),
                                C(&w.edtPath), C(&w.btnOpen),
                                C(&w.btnInstall), C(&w.lblSelectFolder)}) {
        EXPECT_TRUE(shown->Visible());
    }
    for (gui::Control* hidden : {C(&w.chkSave), C(&w.lblSave),
                                 C(&w.lblStatus), C(&w.Progress),
                                 C(&w.lblInfo), C(&w.lblBublished), C(&w.lblAchtung),
                                 C(&w.btnUp), C(&w.btnDwn),
                                 C(&w.RVImageScroll), C(&w.lblToolBar)}) {
        EXPECT_FALSE(hidden->Visible());
    }
    // No screenshots: the narrow window.
    EXPECT_EQ(w.Width(), kNarrowWidth);
    EXPECT_EQ(w.btnInstall.Caption(), w.Phrase(phrase::kInstall));
    EXPECT_EQ(w.btnInstall.Caption(), u"Install");
    EXPECT_EQ(w.lblSelectFolder.Caption(), w.Phrase(phrase::kSelectGameFolder));
    EXPECT_EQ(w.imgLang.Caption(), u"EN");
    // One version, the build's: the label says what --version says.
    EXPECT_EQ(w.lblVersion.Caption(), u"Brindle v" + utf8_to_utf16(BRINDLE_EXPECTED_VERSION));
    // No message box on a plain start, and pickerShown counts calls of the replaced
    // ShowLanguagePicker, which the remembered language makes unnecessary.
    EXPECT_TRUE(p.dialogs.shown().empty());
    EXPECT_EQ(p.pickerShown, 0);
    // Step 0 and ShownShot -1 are the values the window has before any page change or screenshot
    // display.
    EXPECT_EQ(w.Step, 0);
    EXPECT_EQ(w.ShownShot, -1);
}

// Only the description's publish flag differs from the default plan; setting it to 0 is enough to
// show both notice labels.
TEST_F(MainWindowStartup, UnpublishedModShowsTheNotice) {
    engine_test::PackagePlan plan;
    plan.description.publish = 0;
    machine.AddPackage(kInstaller, plan);
    Process p(machine, kInstaller);
    TfrmMain& w = p.Start();
    EXPECT_TRUE(w.lblBublished.Visible());
    EXPECT_TRUE(w.lblAchtung.Visible());
    EXPECT_EQ(w.lblBublished.Caption(), w.Phrase(phrase::kNotChecked));
    EXPECT_EQ(w.lblAchtung.Caption(), u"ATTENTION!");
}

// The uninstaller plan records kGame, the same folder the fixture remembers, so the folder box,
// browse button, save controls and the edit's backing image are hidden and the main button reads
// as removal.
TEST_F(MainWindowStartup, UninstallerWithItsGameHidesTheFolderBox) {
    machine.AddPackage(kInstaller, uninstaller_plan(kGame));
    Process p(machine, kInstaller);
    TfrmMain& w = p.Start();

    EXPECT_FALSE(w.zuActionManager.Installator());
    EXPECT_TRUE(w.ShowMainForm());
    for (gui::Control* hidden : {C(&w.lblTypeInstall), C(&w.btnTypeInstall),
                                 C(&w.lblSave), C(&w.chkSave),
                                 C(&w.edtPath), C(&w.btnOpen),
                                 C(&w.imgPodlojkaEdt)}) {
        EXPECT_FALSE(hidden->Visible());
    }
    EXPECT_EQ(w.edtPath.Text(), kGame);
    EXPECT_EQ(w.lblSelectFolder.Caption(), w.Phrase(phrase::kClickToRemove));
    EXPECT_EQ(w.btnInstall.Caption(), w.Phrase(phrase::kRemove));
    EXPECT_TRUE(p.dialogs.shown().empty());
}

TEST_F(MainWindowStartup, UninstallerOfAMovedGameAsksForTheFolder) {
    machine.AddPackage(kInstaller, uninstaller_plan(u"\\old\\place\\"));
    Process p(machine, kInstaller);
    TfrmMain& w = p.Start();

    EXPECT_TRUE(w.edtPath.Visible());
    EXPECT_TRUE(w.btnOpen.Visible());
    EXPECT_EQ(w.edtPath.Text(), kGame);  // AutoPath
    EXPECT_EQ(w.lblSelectFolder.Caption(), w.Phrase(phrase::kSelectGameFolder));
    ASSERT_EQ(p.dialogs.shown().size(), 1u);
    EXPECT_EQ(p.dialogs.shown()[0].text, w.Phrase(phrase::kGameMoved));
    EXPECT_EQ(p.dialogs.shown()[0].caption, w.Phrase(phrase::kAttention));
    EXPECT_EQ(p.dialogs.shown()[0].kind, DialogKind::Information);
}

// The hand-off command line gives the manager's window name after w-, the game folder after h-,
// and the model's name and path after mn- and gp-. The window stays hidden and reports to the
// manager instead.
TEST_F(MainWindowStartup, HandOffInstallerStaysHiddenAndSaysReady) {
    machine.AddPackage(kInstaller);
    ModManager manager(machine);
    Process p(machine, kInstaller, {u"w-", u"CorvexUtil", u"h-", u"\\games\\sa", u"mn-", u"infernus", u"gp-", u"x"});
    TfrmMain& w = p.Start();

    EXPECT_FALSE(w.Terminated());
    EXPECT_FALSE(w.ShowMainForm());
    EXPECT_TRUE(w.HandOff);
    // The w- value with "_MOD" appended becomes the caption; ModManager::OrderStart addresses the
    // window by this name.
    EXPECT_EQ(w.Caption(), u"CorvexUtil_MOD");
    // The h- folder arrives as \games\sa without a trailing backslash, yet GamePath equals kGame,
    // which ends in one.
    EXPECT_EQ(w.zuActionManager.GamePath(), kGame);
    EXPECT_TRUE(w.zuActionManager.Silent());
    EXPECT_TRUE(w.zuActionManager.AutoInstall());
    // During FormCreate the manager's window received exactly one hand-off message, with wParam
    // kReady.
    EXPECT_EQ(manager.Received(), std::vector<uint64_t>{kReady});
    EXPECT_TRUE(machine.windows.exists(kMainWindowClass, u"CorvexUtil_MOD"));
    // mn- and gp- are written into the package's MODEL_PARAM section as NAME and PATH.
    EXPECT_EQ(w.zuActionManager.PackageIni().ReadString(u"MODEL_PARAM", u"NAME", u""), u"infernus");
    EXPECT_EQ(w.zuActionManager.PackageIni().ReadString(u"MODEL_PARAM", u"PATH", u""), u"x");
}

// Each block makes its own Process on the same machine; the first Process is destroyed at its
// closing brace before the second one starts.
TEST_F(MainWindowStartup, ModelSettingsWithoutHandOff) {
    machine.AddPackage(kInstaller);
    {
        Process p(machine, kInstaller, {u"mn-", u"infernus"});
        TfrmMain& w = p.Start();
        EXPECT_FALSE(w.HandOff);
        EXPECT_EQ(w.zuActionManager.PackageIni().ReadString(u"MODEL_PARAM", u"NAME", u""), u"infernus");
    }
    {
        // A path alone writes nothing.
        Process p(machine, kInstaller, {u"gp-", u"models\\x"});
        TfrmMain& w = p.Start();
        // The "none" defaults come back for both keys, so the gp- value alone left the whole
        // MODEL_PARAM section unwritten.
        EXPECT_EQ(w.zuActionManager.PackageIni().ReadString(u"MODEL_PARAM", u"PATH", u"none"), u"none");
        EXPECT_EQ(w.zuActionManager.PackageIni().ReadString(u"MODEL_PARAM", u"NAME", u"none"), u"none");
    }
}

// hand_off_args(kOtherGame) names a folder other than the one the uninstaller recorded; in a
// hand-off the named folder is kept for both the edit box and GamePath.
TEST_F(MainWindowStartup, HandOffUninstallerKeepsTheNamedFolder) {
    machine.AddPackage(kInstaller, uninstaller_plan(kGame));
    ModManager manager(machine);
    Process p(machine, kInstaller, hand_off_args(kOtherGame));
    TfrmMain& w = p.Start();

    EXPECT_FALSE(w.ShowMainForm());
    EXPECT_EQ(w.edtPath.Text(), kOtherGame);
    EXPECT_EQ(w.zuActionManager.GamePath(), kOtherGame);
    EXPECT_TRUE(p.dialogs.shown().empty());  // no "game moved" box in a hand-off
    EXPECT_EQ(manager.Received(), std::vector<uint64_t>{kReady});
}

// The w- name points at a window nobody listens under, so the start ends and nothing is sent into
// the shared window table.
TEST_F(MainWindowStartup, HandOffWithoutTheManagersWindowEnds) {
    machine.AddPackage(kInstaller);
    Process p(machine, kInstaller, hand_off_args(kGame, u"NoSuchWindow"));
    TfrmMain& w = p.Start();
    EXPECT_TRUE(w.Terminated());
    EXPECT_TRUE(machine.windows.sent().empty());
}

// A file with no package payload ends the start with one error box; its text and caption are
// compared literally, not through Phrase.
TEST_F(MainWindowStartup, ProgramWithoutPayloadSaysIncorrectData) {
    engine_test::put_file(machine.files, kInstaller, "MZ not a package");
    Process p(machine, kInstaller);
    TfrmMain& w = p.Start();
    EXPECT_TRUE(w.Terminated());
    ASSERT_EQ(p.dialogs.shown().size(), 1u);
    EXPECT_EQ(p.dialogs.shown()[0].text, u"Incorrect data!");
    EXPECT_EQ(p.dialogs.shown()[0].caption, u"Error!");
    EXPECT_EQ(p.dialogs.shown()[0].kind, DialogKind::Error);
}

// A header entry that matches no record makes the package fail with the same "Incorrect data!" box
// as a file with no payload.
TEST_F(MainWindowStartup, DamagedPackageSaysIncorrectData) {
    engine_test::PackagePlan plan;
    plan.header.push_back(engine_test::PackageRecord{'V', 99, {1, 2, 3}});  // claimed by no record
    machine.AddPackage(kInstaller, plan);
    Process p(machine, kInstaller);
    TfrmMain& w = p.Start();
    EXPECT_TRUE(w.Terminated());
    ASSERT_EQ(p.dialogs.shown().size(), 1u);
    EXPECT_EQ(p.dialogs.shown()[0].text, u"Incorrect data!");
}

// With the game process running, a hand-off still sends kReady first and then kFailed before the
// program ends, so the manager gets an answer in both cases.
TEST_F(MainWindowStartup, RunningGameEndsAHandOffWithAnAnswer) {
    machine.AddPackage(kInstaller);
    machine.processes.set_running({u"gta_sa.exe"});
    ModManager manager(machine);
    Process p(machine, kInstaller, hand_off_args(kGame));
    TfrmMain& w = p.Start();
    EXPECT_TRUE(w.Terminated());
    EXPECT_EQ(manager.Received(), (std::vector<uint64_t>{kReady, kFailed}));
}

// The running process is listed as GTA-SA.EXE, spelled differently from the executable in the game
// folder, and it still ends a plain start; the first box shown carries the running-game phrase.
TEST_F(MainWindowStartup, RunningGameEndsTheApplication) {
    machine.AddPackage(kInstaller);
    machine.processes.set_running({u"GTA-SA.EXE"});
    Process p(machine, kInstaller);
    TfrmMain& w = p.Start();
    EXPECT_TRUE(w.Terminated());
    ASSERT_FALSE(p.dialogs.shown().empty());
    EXPECT_EQ(p.dialogs.shown()[0].text, w.Phrase(phrase::kGameRunningInstall));
}

}  // namespace
}  // namespace brindle::app_test
