// The pages of the main window around a run: selection, progress and
// finish pages for installer and uninstaller, automatic and manual; the
// rollback shown after a failure; the status log and its menu; close
// requests while a run goes on.

#include <gtest/gtest.h>

#include "app/frm_main_log.h"
#include "app/main_window_test_support.h"
#include "app/uninstaller_place.h"
#include "base/md5.h"
#include "base/text.h"
#include "engine/manager_phrases.h"
#include "gui/memory_clipboard.h"
#include "gui/message_loop.h"
#include "gui/png_encoder.h"
#include "gui/taskbar_progress.h"
#include "presentation/model_choice_record.h"
#include "presentation/screenshot_record.h"
#include "presentation/xtag_record.h"
#include "platform/file_util.h"

namespace brindle::app_test {
namespace {

using namespace main_window;
using engine_test::N9Entry;
using engine_test::N9Op;
using engine_test::PackagePlan;
using engine_test::PackageRecord;
namespace phrase = window_phrase;


// A package large enough for the progress page: one record writes a file
// of 10000 bytes into the game folder.
PackagePlan page_plan(bool fails = false) {
    // The 10000-byte write gives the run enough work for the progress page to appear and for the
    // bar to move. With `fails` set, a second record holding a Fail entry follows the write, so
    // the failure comes after a file has already gone into the game folder.
    PackagePlan plan;
    plan.records.push_back(
        PackageRecord{'N', 9, engine_test::n9_body({N9Entry{N9Op::Write, "big.dat", std::string(10000, 'b')}})});
    // The failing record comes after the write record, so the rollback test has something to undo
    // and can compare the folder with its earlier snapshot.
    if (fails) plan.records.push_back(PackageRecord{'N', 9, engine_test::n9_body({N9Entry{N9Op::Fail, "x", ""}})});
    return plan;
}

// The same package with one screenshot in its header.
PackagePlan with_screenshot(PackagePlan plan) {
    ScrinRecord shots;
    // The tests only count pictures in the strip, so the 8-by-6 single-colour bitmap only needs to
    // encode as a valid PNG.
    shots.pictures.push_back(ScrinEntry{4, gui::EncodePng(gui::Bitmap(8, 6, 0xFF3080C0u))});
    ByteWriter body;
    // EXPECT rather than ASSERT because this helper returns a value. An encoding failure is
    // recorded against the calling test, and the plan is still returned.
    EXPECT_TRUE(shots.encode(body));
    // Header records are kept apart from `records`. The tests read them as soon as the window
    // starts, before any run.
    plan.header.push_back(PackageRecord{scrins::kLetter, scrins::kNumber, body.take()});
    return plan;
}

// The same package with a choice of two models to replace.
PackagePlan with_models(PackagePlan plan) {
    ModelChoiceRecord record;
    ModelPage page;
    // One page of the "all models" kind. Its caption, like each picture's text, is a bracketed id
    // section with en and ru names.
    page.kind = model_choice::kAllModelsKind;
    page.caption = "[1]\r\nen=All\r\nru=All\r\n";
    for (uint32_t id : {411u, 560u}) {
        // For id 411 the text is "[411]\r\nen=Car\r\nru=Car\r\n[N3]\r\n0=model411.dff\r\n": the
        // picture's name section, then an N3 section naming the model file.
        const std::string text = "[" + std::to_string(id) + "]\r\nen=Car\r\nru=Car\r\n[N3]\r\n0=model" +
                                 std::to_string(id) + ".dff\r\n";
        page.pictures.push_back(ModelPicture{id, gui::EncodePng(gui::Bitmap(100, 90, 0xFF5050C8u)), text});
    }
    record.pages.push_back(std::move(page));
    ByteWriter body;
    EXPECT_TRUE(record.encode(body));
    // Letter 'V' with number 6 is the same record the presentation tests build in their Models
    // helper.
    plan.header.push_back(PackageRecord{'V', 6, body.take()});
    return plan;
}

// The same package with credits whose X-tag 10 names `model` as the
// default choice.
PackagePlan with_default_model(PackagePlan plan, uint32_t model) {
    // Tag 3 carries the author text. Tag 10 carries `model` in its numeric field, and that value
    // is what preselects the model. The presentation tests show that tag 10 with 0 there
    // preselects nothing.
    const XTagRecord tags{{XTag{3, 0, {'A', 'u', 't', 'o', 'r'}}, XTag{10, model, {'C', 'a', 'r'}}}};
    ByteWriter body;
    EXPECT_TRUE(tags.encode(body));
    // The credits are inserted at the front, ahead of any screenshot or model records already in
    // the header.
    plan.header.insert(plan.header.begin(), PackageRecord{xtag::kLetter, xtag::kNumber, body.take()});
    return plan;
}

// A taskbar button that remembers what it was told.
class RecordingTaskbar final : public gui::TaskbarProgress {
public:
    // State changes are ignored; only the numbers are checked.
    void SetState(gui::TaskbarState) override {}
    // Each call is appended in order. ProgressReachesTheTaskbarButton can then compare how many
    // calls there were with how many times the loop was pumped, and check each value against its
    // total.
    void SetValue(uint64_t value, uint64_t total) override { values.emplace_back(value, total); }
    std::vector<std::pair<uint64_t, uint64_t>> values;
};

// What the window shows at one moment.
struct PageView {
    int step = 0;
    bool running = false;
    std::u16string title;
    std::u16string status;
    bool progressShown = false;
    bool installShown = false;
    bool exitEnabled = false;
    // Taken from the folder path edit box.
    bool folderShown = false;
    // Taken from the description label, which carries the status log while a run goes on.
    bool logShown = false;
    // Taken from the screenshot strip.
    bool stripShown = false;
    // Taken from the button that opens the model chooser.
    bool modelButtonShown = false;
};

// Returns a copy, so a view taken inside a ProcessMessages hook keeps what showed at that moment.
// The initializers follow the field order of PageView, so a new field needs its initializer in the
// same position.
PageView view_of(TfrmMain& w) {
    return PageView{w.Step,
                    w.Running,
                    w.lblModName.Caption(),
                    w.lblStatus.Caption(),
                    w.Progress.Visible(),
                    w.btnInstall.Visible(),
                    w.btnExit.Enabled(),
                    w.edtPath.Visible(),
                    w.lblDescription.Visible(),
                    w.RVImageScroll.Visible(),
                    w.btnRPM.Visible()};
}

class MainWindowPages : public ::testing::Test {
protected:
    void SetUp() override {
        // Every test starts with kGame already known to the machine. This holds for the installer
        // and uninstaller processes alike.
        machine.AddRememberedGame(kGame);
    }

    // The two values make the next Process report AutoInstall() false, as MainWindowFlow asserts.
    // They must be written before that Process starts. The write results are discarded.
    void UseManualMode() {
        (void)machine.registry.write_value(RegistryRoot::LocalMachine, kGameKey, u"InstallType",
                                           RegistryValue::String(u"2"));
        (void)machine.registry.write_value(RegistryRoot::LocalMachine, kGameKey, u"ManualPath",
                                           RegistryValue::String(u"\\mods\\"));
    }

    // Installs the package automatically and returns its uninstaller.
    std::u16string InstallFirst() {
        // The Process lives only inside this function, so the install has ended and its window is
        // gone before the caller starts the next program.
        Process p(machine, kInstaller);
        p.Start().btnInstallClick();
        EXPECT_TRUE(p.Form().RunFinished);
        // The returned path is computed from kGame and the package's file name; the running window
        // does not supply it.
        return uninstaller_place(kGame, u"car.exe", u"");
    }

    Machine machine;
};

// `name` becomes the suffix of the test instance. The three int fields are phrase ids that are
// looked up through the window's Phrase() when compared.
struct FlowCase {
    const char* name;
    bool uninstaller;
    bool manual;
    bool screenshots;
    bool models;
    int title;       // the progress page's title
    int wait;        // its status line
    int succeeded;   // the finish page's status line
};

class MainWindowFlow : public MainWindowPages, public ::testing::WithParamInterface<FlowCase> {};

TEST_P(MainWindowFlow, SelectionProgressAndFinishPages) {
    const FlowCase& c = GetParam();
    PackagePlan plan = page_plan();
    // The screenshots are added before the models. Both kinds of record end up in the header, so
    // the uninstaller cases use the same package contents.
    if (c.screenshots) plan = with_screenshot(std::move(plan));
    if (c.models) plan = with_models(std::move(plan));
    machine.AddPackage(kInstaller, plan);
    std::u16string program(kInstaller);
    // This runs before UseManualMode. The first install is therefore always automatic, and only
    // the later process sees manual mode.
    if (c.uninstaller) program = InstallFirst();
    if (c.manual) UseManualMode();

    Process p(machine, program);
    TfrmMain& w = p.Start();
    // ASSERT stops the test here if the mode setup did not take hold. Otherwise every page check
    // below would fail for an unrelated reason.
    ASSERT_EQ(w.zuActionManager.Installator(), !c.uninstaller);
    ASSERT_EQ(w.zuActionManager.AutoInstall(), !c.manual);
    const PageView selection = view_of(w);
    EXPECT_EQ(selection.step, 0);
    EXPECT_TRUE(selection.installShown);
    EXPECT_FALSE(selection.progressShown);
    EXPECT_EQ(selection.stripShown, c.screenshots);
    // The window widens only when there are screenshots to show beside the pages.
    EXPECT_EQ(w.Width(), c.screenshots ? kWidth : kNarrowWidth);
    EXPECT_EQ(selection.modelButtonShown, c.models);

    std::vector<PageView> during;
    // The window calls this hook while the run is going on. Each call stores a snapshot, so the
    // pages between the click and the return can be inspected.
    w.ProcessMessages = [&] { during.push_back(view_of(w)); };
    w.btnInstallClick();  // one click: no offers page, straight to the run

    ASSERT_FALSE(during.empty());
    // The first snapshot taken is treated as the progress page. The engine has already moved to
    // step 2 by the first pump.
    const PageView& progress = during.front();
    EXPECT_EQ(progress.step, 2);
    EXPECT_TRUE(progress.running);
    EXPECT_EQ(progress.title, w.Phrase(c.title));
    EXPECT_EQ(progress.status, w.Phrase(c.wait));
    EXPECT_TRUE(progress.progressShown);
    EXPECT_TRUE(progress.logShown);
    EXPECT_FALSE(progress.installShown);
    EXPECT_FALSE(progress.exitEnabled);
    EXPECT_FALSE(progress.folderShown);
    // The screenshots stay beside the run; the model can no longer change.
    EXPECT_EQ(progress.stripShown, c.screenshots);
    EXPECT_FALSE(progress.modelButtonShown);
    EXPECT_FALSE(w.imgRPM.Visible());

    // btnInstallClick returns only after the whole run, so what the window shows now is the finish
    // page.
    const PageView finish = view_of(w);
    EXPECT_EQ(finish.step, 3);
    EXPECT_FALSE(finish.running);
    EXPECT_TRUE(w.RunFinished);
    EXPECT_EQ(finish.status, w.Phrase(c.succeeded));
    EXPECT_TRUE(finish.installShown);
    EXPECT_TRUE(w.btnInstall.Enabled());
    EXPECT_EQ(w.btnInstall.Caption(), w.Phrase(phrase::kFinish));
    EXPECT_TRUE(finish.exitEnabled);
    EXPECT_FALSE(finish.progressShown);
    EXPECT_EQ(finish.stripShown, c.screenshots);
    EXPECT_EQ(w.RVImageScroll.rImagesCount(), c.screenshots ? 1 : 0);
    EXPECT_FALSE(finish.modelButtonShown);
    EXPECT_TRUE(w.lblInfo.Visible());
    EXPECT_FALSE(w.lblForumLink.Visible());
    // Only an automatic install names the place of its uninstaller; the expected caption is that
    // phrase followed by the fixed folder text. Manual installs and uninstalls show the
    // visit-again phrase instead.
    const std::u16string info = (!c.uninstaller && !c.manual)
                                    ? w.Phrase(phrase::kUninstallerPlace) + u"GTA San Andreas\""
                                    : w.Phrase(phrase::kVisitAgain);
    EXPECT_EQ(w.lblInfo.Caption(), info);
    // The log ends with the window's own closing line.
    ASSERT_FALSE(w.zuActionManager.ActionLog().empty());
    // The last log entry must be the window's completing phrase. After a failure this entry is
    // missing, as the rollback test checks.
    EXPECT_EQ(w.zuActionManager.ActionLog().back(),
              w.Phrase(c.uninstaller ? phrase::kCompletingUninstall : phrase::kCompletingInstall));

    // "Finish" saves the settings and ends.
    EXPECT_FALSE(w.Terminated());
    // The same button now reads Finish. A second click ends the process and releases the game
    // folder.
    w.btnInstallClick();
    EXPECT_TRUE(w.Terminated());
    EXPECT_FALSE(w.GameFolderLocked());
}

// Six cases; none combines uninstalling with manual mode or with models. The lambda names each
// instance, for example Modes/MainWindowFlow.SelectionProgressAndFinishPages/AutomaticInstall.
INSTANTIATE_TEST_SUITE_P(
    Modes, MainWindowFlow,
    ::testing::Values(FlowCase{"AutomaticInstall", false, false, false, false, phrase::kInstallingTitle,
                               phrase::kInstallingWait, phrase::kInstallSucceeded},
                      FlowCase{"AutomaticInstallWithScreenshotsAndModels", false, false, true, true,
                               phrase::kInstallingTitle, phrase::kInstallingWait, phrase::kInstallSucceeded},
                      FlowCase{"ManualInstall", false, true, false, false, phrase::kInstallingTitle,
                               phrase::kInstallingWait, phrase::kInstallSucceeded},
                      FlowCase{"ManualInstallWithModels", false, true, false, true, phrase::kInstallingTitle,
                               phrase::kInstallingWait, phrase::kInstallSucceeded},
                      FlowCase{"Uninstall", true, false, false, false, phrase::kUninstallingTitle,
                               phrase::kUninstallingWait, phrase::kRemoveSucceeded},
                      FlowCase{"UninstallWithScreenshots", true, false, true, false, phrase::kUninstallingTitle,
                               phrase::kUninstallingWait, phrase::kRemoveSucceeded}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindowPages, FailedInstallShowsTheRollbackAndLeavesTheFolder) {
    machine.AddPackage(kInstaller, with_screenshot(page_plan(true)));
    // The folder's state is taken before the run. The equality after the run shows that the
    // rollback removed big.dat again.
    const auto before = engine_test::snapshot(machine.files, kGame);
    Process p(machine, kInstaller);
    TfrmMain& w = p.Start();
    // The strip holds the screenshot before the run. This makes the empty strip at the end a
    // change caused by the failure.
    ASSERT_EQ(w.RVImageScroll.rImagesCount(), 1);
    w.btnInstallClick();

    EXPECT_EQ(w.Step, 3);
    EXPECT_EQ(engine_test::snapshot(machine.files, kGame), before);
    const auto& log = w.zuActionManager.ActionLog();
    // The phrase comes from the action manager's table, not from the window's. It must show up
    // both in the log vector and in the label's text.
    const std::u16string rollingBack = w.zuActionManager.Phrase(manager_phrase::kRollingBack);
    EXPECT_NE(std::find(log.begin(), log.end(), rollingBack), log.end());
    EXPECT_NE(w.lblDescription.Caption().find(rollingBack), std::u16string::npos);
    // No closing line after a failure.
    EXPECT_NE(log.back(), w.Phrase(phrase::kCompletingInstall));

    EXPECT_EQ(w.lblStatus.Caption(), w.Phrase(phrase::kInstallFailed));
    EXPECT_EQ(w.lblStatus.FontColor(), kFailedStatusColor);
    EXPECT_EQ(w.lblInfo.Caption(), w.Phrase(phrase::kContactUs));
    EXPECT_TRUE(w.lblForumLink.Visible());
    EXPECT_TRUE(w.lblAdminLink.Visible());
    // On failure the bar is still filled to its maximum.
    EXPECT_EQ(w.Progress.Position(), w.Progress.Max());
    // A failed install leaves no Start menu shortcut behind.
    EXPECT_EQ(machine.startMenu.shortcut_count(), 0u);
    EXPECT_TRUE(w.btnExit.Enabled());
    // The rollback read the header again; the strip still ends up empty.
    EXPECT_EQ(w.RVImageScroll.rImagesCount(), 0);
}

// The outer block ends the first process before the second package is added and started.
TEST_F(MainWindowPages, ModelChooserGreysModelsAnotherInstalledModReplaced) {
    machine.AddPackage(kInstaller, with_models(page_plan()));
    {
        // The first mod replaces model 411 in the game folder.
        Process first(machine, kInstaller);
        TfrmMain& w = first.Start();
        // Page 0, id 411 and its name. The click stores the choice in the package's INI, which is
        // what the first ASSERT reads.
        w.ModelWindow->ImageClicked(0, 411, u"Car");
        ASSERT_EQ(w.zuActionManager.PackageIni().ReadString(u"RPM", u"REPLASE_MODEL", u""), u"411");
        w.btnInstallClick();
        ASSERT_TRUE(w.RunFinished);
        ASSERT_EQ(w.lblStatus.Caption(), w.Phrase(phrase::kInstallSucceeded));
    }
    // A second installer at a different path, so the two packages stay apart.
    const std::u16string second = u"\\downloads\\bike.exe";
    machine.AddPackage(second, with_models(page_plan()));
    Process p(machine, second);
    TfrmMain& w = p.Start();
    // Only the model that the first install recorded for kGame counts as replaced; 560 stays free.
    EXPECT_TRUE(w.ModelWindow->Replaced(411));
    EXPECT_FALSE(w.ModelWindow->Replaced(560));

    // Another game folder has no such mod.
    machine.AddGame(kOtherGame);
    // Setting the path text is enough for Replaced() to answer for the other folder.
    w.edtPath.SetText(std::u16string(kOtherGame));
    EXPECT_FALSE(w.ModelWindow->Replaced(411));
}

// Credits without X-tag 10: the uninstaller's entry holds the one model the
// installation chose, and the uninstaller chooses it again, so its record
// is the one removed and later installers may choose the model again.
TEST_F(MainWindowPages, UninstallerChoosesTheModelItsInstallationChose) {
    machine.AddPackage(kInstaller, with_models(page_plan()));
    std::u16string uninstaller;
    // The chosen models live under the game's key, below the hash of the game path. Each model
    // gets a subkey named by its id, so 560 gives "...\Models\560".
    const std::u16string models = kGameKey + u"\\" + utf8_to_utf16(PathHash(kGame)) + u"\\Models";
    {
        Process p(machine, kInstaller);
        TfrmMain& w = p.Start();
        w.ModelWindow->ImageClicked(0, 560, u"Car");
        w.btnInstallClick();
        ASSERT_TRUE(w.RunFinished);
        // The uninstaller's path is taken from the action manager while the installing process is
        // still alive.
        uninstaller = w.zuActionManager.UninstallFile();
    }
    ASSERT_TRUE(*machine.registry.key_exists(RegistryRoot::LocalMachine, models + u"\\560"));
    {
        Process p(machine, uninstaller);
        TfrmMain& w = p.Start();
        ASSERT_FALSE(w.zuActionManager.Installator());
        // The uninstaller sets its choice without any click, from the entry the install wrote.
        ASSERT_TRUE(w.lblReplaseModel.ChosenModel());
        EXPECT_EQ(*w.lblReplaseModel.ChosenModel(), 560u);
        EXPECT_EQ(w.zuActionManager.PackageIni().ReadString(u"RPM", u"REPLASE_MODEL", u""), u"560");
        EXPECT_TRUE(w.imgRPM.Visible());
        EXPECT_TRUE(w.lblReplaseModelText.Visible());
        EXPECT_EQ(w.lblReplaseModelText.Caption(), u"Car");
        // In the uninstaller the choice is shown but cannot be changed.
        EXPECT_FALSE(w.btnRPM.Visible());
        w.btnInstallClick();
        ASSERT_TRUE(w.RunFinished);
        EXPECT_EQ(w.lblStatus.Caption(), w.Phrase(phrase::kRemoveSucceeded));
    }
    // Removing the model's subkey is what lets the installer started below offer 560 as free
    // again.
    EXPECT_FALSE(*machine.registry.key_exists(RegistryRoot::LocalMachine, models + u"\\560"));
    Process later(machine, kInstaller);
    TfrmMain& w = later.Start();
    EXPECT_FALSE(w.ModelWindow->Replaced(560));
}

// The rollback reads the partial uninstaller, whose models replace the
// chooser's pages; the failure page shows no model.
TEST_F(MainWindowPages, FailedInstallWithAChosenModelShowsNoModel) {
    // Both passes use the same Machine. Each pass adds the failing package and starts its own
    // Process; SCOPED_TRACE tells the passes apart in failure output.
    for (const bool byDefault : {false, true}) {
        SCOPED_TRACE(byDefault ? "chosen by X-tag 10" : "chosen by click");
        PackagePlan plan = with_models(page_plan(true));
        if (byDefault) plan = with_default_model(std::move(plan), 560);
        machine.AddPackage(kInstaller, plan);
        Process p(machine, kInstaller);
        TfrmMain& w = p.Start();
        // In the X-tag pass the model is preselected from tag 10, so only the click pass needs the
        // click.
        if (!byDefault) w.ModelWindow->ImageClicked(0, 560, u"Car");
        ASSERT_TRUE(w.imgRPM.Visible());
        ASSERT_EQ(w.ModelWindow->VelaPageGraphicControl1.PageCount(), 1);
        w.btnInstallClick();

        ASSERT_EQ(w.Step, 3);
        ASSERT_EQ(w.lblStatus.Caption(), w.Phrase(phrase::kInstallFailed));
        EXPECT_FALSE(w.imgRPM.Visible());
        EXPECT_FALSE(w.lblReplaseModelText.Visible());
        EXPECT_FALSE(w.lblNameReplaseModel.Visible());
        EXPECT_FALSE(w.btnRPM.Visible());
        EXPECT_EQ(w.ModelWindow->VelaPageGraphicControl1.PageCount(), 1);
    }
}

TEST_F(MainWindowPages, ProgressReachesTheTaskbarButton) {
    machine.AddPackage(kInstaller, page_plan());
    Process p(machine, kInstaller);
    TfrmMain& w = p.Start();
    RecordingTaskbar taskbar;
    // The window only holds a pointer to the taskbar. The local outlives the click, which is the
    // only time the window uses it here.
    w.Taskbar = &taskbar;
    std::vector<int> positions;
    w.ProcessMessages = [&] {
        // Once RunFinished is set, pumps belong to the finish page, and counting them would break
        // the size comparison below.
        if (!w.RunFinished) positions.push_back(w.Progress.Position());  // not the finish page's pause
    };
    w.btnInstallClick();
    ASSERT_FALSE(taskbar.values.empty());
    // Equal counts mean that each progress update reached the taskbar and was followed by one pump
    // of the loop.
    EXPECT_EQ(taskbar.values.size(), positions.size());  // every step pumps the loop
    for (const auto& [value, total] : taskbar.values) EXPECT_LE(value, total);
    EXPECT_GT(taskbar.values.back().first, 0u);
    // Non-decreasing positions; the bar never moves back during a successful run.
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_GT(positions.back(), 0);
    // The finished run fills the bar.
    EXPECT_EQ(w.Progress.Position(), 100);
}

TEST(MainWindowLog, LabelShowsTheLastHundredLines) {
    auto lines = [](int count) {
        std::vector<std::u16string> log;
        for (int i = 1; i <= count; ++i) log.push_back(u"line " + utf8_to_utf16(std::to_string(i)));
        return log;
    };
    // An empty log still shows one line break.
    EXPECT_EQ(main_log::ShownText({}), u"\n");
    EXPECT_EQ(main_log::ShownText(lines(2)), u"line 1\nline 2\n\n");
    // From 100 lines on, no extra break and only the newest 100.
    const std::u16string hundred = main_log::ShownText(lines(100));
    EXPECT_TRUE(hundred.starts_with(u"line 1\n"));
    EXPECT_TRUE(hundred.ends_with(u"line 100\n"));
    EXPECT_FALSE(hundred.ends_with(u"\n\n"));
    const std::u16string shown = main_log::ShownText(lines(150));
    EXPECT_TRUE(shown.starts_with(u"line 51\n"));
    EXPECT_TRUE(shown.ends_with(u"line 150\n"));
    // Exactly 100 breaks, one per shown line, so no extra break follows here either.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), u'\n'), 100);
}

TEST_F(MainWindowPages, LogMenuCopiesTheWholeLog) {
    machine.AddPackage(kInstaller, page_plan());
    Process p(machine, kInstaller);
    gui::MemoryClipboard clipboard;
    TfrmMain& w = p.Start();
    // The clipboard is set after Start and stays local to the test. Only the window's pointer
    // refers to it.
    w.SetClipboard(&clipboard);
    // The window is shown before the run, because the mouse input below goes to it.
    w.Show();
    w.btnInstallClick();
    ASSERT_EQ(w.Step, 3);

    // Grow the log to 150 lines.
    auto& log = w.zuActionManager.ActionLog();
    for (int i = static_cast<int>(log.size()) + 1; i <= 150; ++i) {
        std::u16string path = utf8_to_utf16(std::to_string(i));
        std::u16string prefix = u"line ";
        w.zuActionManagerAction(path, prefix);
    }
    ASSERT_EQ(log.size(), 150u);
    // Of 150 lines the label shows the newest 100, so its text begins with log[50].
    EXPECT_TRUE(w.lblDescription.Caption().starts_with(log[50] + u"\n"));

    // A right click on the log pops up its menu; its one item copies.
    const gui::Rect at = w.lblDescription.AbsoluteRect();
    // The move comes first so that the press lands on the label the pointer is over.
    w.HandleInput({gui::InputKind::MouseMove, at.left + 20, at.top + 20});
    w.HandleInput({gui::InputKind::MouseDown, at.left + 20, at.top + 20, gui::TMouseButton::mbRight});
    w.HandleInput({gui::InputKind::MouseUp, at.left + 20, at.top + 20, gui::TMouseButton::mbRight});
    ASSERT_TRUE(w.mnuLog.IsUp());
    EXPECT_EQ(w.mnuLog.Items(), std::vector<std::u16string>{w.Phrase(phrase::kCopyToClipboard)});
    const gui::Rect menu = w.mnuLog.MenuRect();
    // Half an item's height below the menu's top, plus one pixel, is inside the first item. With
    // an item height of 20, this is menu.top + 11.
    const int itemY = menu.top + w.mnuLog.ItemHeight() / 2 + 1;
    w.HandleInput({gui::InputKind::MouseMove, menu.left + 10, itemY});
    w.HandleInput({gui::InputKind::MouseDown, menu.left + 10, itemY});
    w.HandleInput({gui::InputKind::MouseUp, menu.left + 10, itemY});
    EXPECT_FALSE(w.mnuLog.IsUp());

    auto copied = clipboard.GetText();
    ASSERT_TRUE(copied);
    // Unlike the label, the copy holds the whole log: it starts at log[0] rather than log[50].
    EXPECT_EQ(*copied, main_log::ClipboardText(log));
    EXPECT_TRUE(copied->starts_with(log[0]));
    EXPECT_NE(copied->find(u"line 150"), std::u16string::npos);
}

TEST_F(MainWindowPages, CopyWithoutAClipboardChangesNothing) {
    // This is the default plan, not page_plan. Only the copy call matters here.
    machine.AddPackage(kInstaller);
    Process p(machine, kInstaller);
    TfrmMain& w = p.Start();
    w.btnInstallClick();
    w.Copytoclipboard1Click();  // no clipboard set: nothing to do, no crash
    EXPECT_TRUE(w.RunFinished);
}

TEST_F(MainWindowPages, CloseRequestsAreRefusedDuringARun) {
    machine.AddPackage(kInstaller, page_plan());
    Process p(machine, kInstaller);
    TfrmMain& w = p.Start();
    w.Show();
    // One second of timer time finishes the fade-in. The opacity checks below then start from 255.
    p.timers.RunFor(p.clock, 1000);  // faded in
    ASSERT_EQ(p.backend.Opacity(), 255);
    // As the program runs it: the back end's input goes through the loop.
    gui::MessageLoop loop(p.timers);
    loop.Add(w);
    int requests = 0;
    // Each pump tries every close route: the back end's request through the loop, WM_CLOSE,
    // Close() and the Exit button. The checks then confirm that the window is still running and
    // has not started fading.
    w.ProcessMessages = [&] {
        ++requests;
        p.backend.Push({gui::InputKind::CloseRequest});  // close box, Alt+F4, the taskbar's close
        (void)loop.ProcessMessages();
        w.WndProc(WindowMessage{0x0010, 0, 0});  // WM_CLOSE from another program
        w.Close();
        w.btnExitClick();
        EXPECT_FALSE(w.Freed());
        EXPECT_FALSE(w.Terminated());
        EXPECT_TRUE(w.Running);
        // A refused close starts no fade-out.
        EXPECT_FALSE(w.zuAlphaShow.FadeTimer().Enabled());
        EXPECT_EQ(p.backend.Opacity(), 255);
    };
    w.btnInstallClick();
    ASSERT_GT(requests, 0);
    EXPECT_FALSE(w.Freed());
    EXPECT_TRUE(w.RunFinished);
    EXPECT_TRUE(w.btnExit.Enabled());
    // The run has ended, but one more second of timer time still leaves the window opaque.
    // Finishing alone does not close it.
    p.timers.RunFor(p.clock, 1000);
    EXPECT_EQ(p.backend.Opacity(), 255);

    // After the run the window closes: it fades out, then it is freed.
    w.HandleInput({gui::InputKind::CloseRequest});
    EXPECT_FALSE(w.Freed());
    p.timers.RunFor(p.clock, 1000);
    EXPECT_TRUE(w.Freed());
    EXPECT_EQ(p.backend.Opacity(), 0);
}

TEST_F(MainWindowPages, RefusedStartBringsTheSelectionPageBack) {
    machine.AddPackage(kInstaller, page_plan());
    // The temporary file sits beside the place of the uninstaller. Making opens of it fail refuses
    // the run before anything is installed.
    const std::u16string blocked = uninstaller_place(kGame, u"car.exe", u"") + u".brindle-tmp";
    machine.files.fail_open(blocked, 5);
    Process p(machine, kInstaller);
    TfrmMain& w = p.Start();
    const PageView selection = view_of(w);
    const std::u16string description = w.lblDescription.Caption();

    w.btnInstallClick();
    EXPECT_FALSE(p.dialogs.shown().empty());  // the box says why
    PageView after = view_of(w);
    // After the refusal the step is 1. A freshly started window reports 0, as MainWindowFlow
    // checks.
    EXPECT_EQ(after.step, 1);
    EXPECT_FALSE(after.running);
    EXPECT_EQ(after.title, selection.title);
    EXPECT_EQ(after.installShown, selection.installShown);
    EXPECT_EQ(after.folderShown, selection.folderShown);
    EXPECT_FALSE(after.progressShown);
    EXPECT_TRUE(after.exitEnabled);
    EXPECT_TRUE(w.btnInstall.Enabled());
    EXPECT_TRUE(w.btnTypeInstall.Enabled());
    // The description text from before the click comes back, so nothing logged during the refused
    // attempt stays on the page.
    EXPECT_EQ(w.lblDescription.Caption(), description);
    EXPECT_FALSE(w.RunFinished);

    // Once the cause is gone, the next click runs (no success claimed
    // before that).
    machine.files.fail_open(blocked, 0);
    // The same window is reused; the refused click left it ready to run.
    w.btnInstallClick();
    EXPECT_TRUE(w.RunFinished);
    EXPECT_EQ(w.Step, 3);
    EXPECT_EQ(w.lblStatus.Caption(), w.Phrase(phrase::kInstallSucceeded));
}

}  // namespace
}  // namespace brindle::app_test
