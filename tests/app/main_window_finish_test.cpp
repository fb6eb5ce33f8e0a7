// The main window's show and end: the fade-in, the pause before the finish
// page, the window raised when the run ends, the mod manager's main window
// told about the run, and the fade-out before the window is freed.

#include <gtest/gtest.h>

#include "app/main_window_test_support.h"
#include "app/uninstaller_place.h"
#include "controls/TzuAlphaShow.h"

namespace brindle::app_test {
namespace {

using namespace main_window;
using controls::TzuAlphaShow;

constexpr uint32_t kCloseMessage = 0x0010;  // WM_CLOSE

class MainWindowFinish : public ::testing::Test {
protected:
    void SetUp() override {
        machine.AddRememberedGame(kGame);
    }

    // Shows the window and lets the fade-in end.
    static void ShowFaded(Process& p) {
        p.Form().Show();
        p.timers.RunFor(p.clock, 1000);
        ASSERT_EQ(p.backend.Opacity(), 255);
    }

    // Runs the window's timers tick by tick until it is freed; returns the
    // opacities seen (at most `limit` ticks).
    static std::vector<int> FadeOut(Process& p, int limit = 100) {
        std::vector<int> seen;
        while (!p.Form().Freed() && limit-- > 0) {
            p.timers.RunFor(p.clock, TzuAlphaShow::kTickMs);
            seen.push_back(p.backend.Opacity());
        }
        return seen;
    }

    Machine machine;
};

TEST_F(MainWindowFinish, WindowFadesInWhenShown) {
    machine.AddPackage(kInstaller);
    Process p(machine, kInstaller);
    TfrmMain& w = p.Start();
    EXPECT_EQ(w.zuAlphaShow.AlphaSpeed(), 20);
    EXPECT_TRUE(w.AlphaBlend());
    EXPECT_EQ(w.AlphaBlendValue(), 0);  // transparent until shown

    w.Show();
    EXPECT_EQ(p.backend.Opacity(), 0);
    p.timers.RunFor(p.clock, 12 * TzuAlphaShow::kTickMs);
    EXPECT_EQ(p.backend.Opacity(), 240);
    p.timers.RunFor(p.clock, TzuAlphaShow::kTickMs);
    EXPECT_EQ(p.backend.Opacity(), 255);
    EXPECT_FALSE(w.zuAlphaShow.FadeTimer().Enabled());
}

// Every way to close the window once the run is over fades it out first;
// the application ends when the fade-out frees it.
struct CloseWay {
    const char* name;
    void (*close)(TfrmMain&);
    bool savesSettings;
};

class MainWindowCloseAfterRun : public MainWindowFinish, public ::testing::WithParamInterface<CloseWay> {};

TEST_P(MainWindowCloseAfterRun, FadesOutThenFrees) {
    machine.AddPackage(kInstaller);
    Process p(machine, kInstaller);
    TfrmMain& w = p.Start();
    ShowFaded(p);
    w.btnInstallClick();
    ASSERT_TRUE(w.RunFinished);
    (void)machine.registry.delete_value(RegistryRoot::LocalMachine, kGameKey, u"AutoPath");

    GetParam().close(w);
    EXPECT_FALSE(w.Freed());
    EXPECT_FALSE(w.Terminated());
    EXPECT_EQ(p.backend.Opacity(), 255);
    const std::vector<int> seen = FadeOut(p);
    ASSERT_TRUE(w.Freed());
    EXPECT_TRUE(w.Terminated());
    // 255 down by 20 to 15, then by 1 to 0, then the close that frees it.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.front(), 235);
    EXPECT_TRUE(std::is_sorted(seen.rbegin(), seen.rend()));
    EXPECT_EQ(seen.back(), 0);
    EXPECT_EQ(seen.size(), 12u + 15u + 1u);
    EXPECT_FALSE(p.backend.IsVisible());

    auto saved = machine.registry.read_value(RegistryRoot::LocalMachine, kGameKey, u"AutoPath");
    EXPECT_EQ(saved.has_value(), GetParam().savesSettings);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, MainWindowCloseAfterRun,
    ::testing::Values(CloseWay{"FinishButton", [](TfrmMain& w) { w.btnInstallClick(); }, true},
                      CloseWay{"ExitButton", [](TfrmMain& w) { w.btnExitClick(); }, true},
                      CloseWay{"CloseBox", [](TfrmMain& w) { w.HandleInput({gui::InputKind::CloseRequest}); },
                               false},
                      CloseWay{"CloseMessage", [](TfrmMain& w) { w.WndProc(WindowMessage{kCloseMessage, 0, 0}); },
                               false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindowFinish, CloseBeforeShowingFreesAtOnce) {
    machine.AddPackage(kInstaller);
    Process p(machine, kInstaller);
    TfrmMain& w = p.Start();
    w.Close();
    EXPECT_TRUE(w.Freed());
    EXPECT_TRUE(w.Terminated());
}

TEST_F(MainWindowFinish, CloseMessageEndsAWaitingHandOffWithItsAnswer) {
    machine.AddPackage(kInstaller);
    ModManager manager(machine);
    Process p(machine, kInstaller, hand_off_args(kGame));
    TfrmMain& w = p.Start();
    w.WndProc(WindowMessage{kCloseMessage, 0, 0});
    EXPECT_TRUE(w.Terminated());
    // The mod manager never waits for an answer that cannot come.
    EXPECT_EQ(manager.Received(), (std::vector<uint64_t>{kReady, kFailed}));
}

TEST_F(MainWindowFinish, FinishPageWaitsHalfASecondHandlingMessagesThenUnlocks) {
    machine.AddPackage(kInstaller);
    Process p(machine, kInstaller);
    TfrmMain& w = p.Start();
    // Shown just before the run: its fade-in goes on during the pause.
    w.Show();
    struct Pump {
        uint64_t at;
        bool locked;
        int opacity;
    };
    std::vector<Pump> pumps;
    std::vector<uint32_t> waits;
    w.ProcessMessages = [&] {
        p.timers.RunDue();
        if (w.RunFinished) pumps.push_back({p.clock.NowMs(), w.GameFolderLocked(), p.backend.Opacity()});
    };
    w.WaitMessages = [&](uint32_t ms) {
        waits.push_back(ms);
        p.clock.Advance(ms);
    };
    const uint64_t start = p.clock.NowMs();
    w.btnInstallClick();

    // The run itself takes no time on this clock: all of it is the pause.
    EXPECT_EQ(p.clock.NowMs() - start, 500u);
    ASSERT_GE(pumps.size(), 2u);
    for (const Pump& pump : pumps) EXPECT_TRUE(pump.locked) << pump.at;
    EXPECT_FALSE(w.GameFolderLocked());
    EXPECT_EQ(w.Step, 3);
    // The waits wake for the window's timers, so it kept fading in.
    ASSERT_GT(waits.size(), 1u);
    EXPECT_LE(waits.front(), TzuAlphaShow::kTickMs);
    EXPECT_EQ(pumps.front().opacity, 0);
    EXPECT_EQ(pumps.back().opacity, 255);
}

TEST_F(MainWindowFinish, WithoutAWaitTheFinishPageShowsAtOnce) {
    machine.AddPackage(kInstaller);
    Process p(machine, kInstaller);
    TfrmMain& w = p.Start();
    int pumpsAfterRun = 0;
    w.ProcessMessages = [&] { pumpsAfterRun += w.RunFinished ? 1 : 0; };
    w.btnInstallClick();
    EXPECT_EQ(pumpsAfterRun, 1);  // handled once, nothing could pass the time
    EXPECT_EQ(p.clock.NowMs(), 0u);
    EXPECT_EQ(w.Step, 3);
    EXPECT_FALSE(w.GameFolderLocked());
}

// The end of a run raises the window and tells the mod manager's main
// window, when it runs, that an automatic run ended.
struct EndCase {
    const char* name;
    bool fails;
    bool manual;
    bool uninstall;
    bool toldManager;
};

class MainWindowRunEnd : public MainWindowFinish, public ::testing::WithParamInterface<EndCase> {};

TEST_P(MainWindowRunEnd, RaisesTheWindowAndTellsTheModManager) {
    const EndCase& c = GetParam();
    machine.AddPackage(kInstaller, c.fails ? failing_plan("added.txt") : engine_test::PackagePlan{});
    std::u16string program(kInstaller);
    if (c.uninstall) {
        Process first(machine, kInstaller);
        first.Start().btnInstallClick();
        program = uninstaller_place(kGame, u"car.exe", u"");
    }
    if (c.manual) {
        (void)machine.registry.write_value(RegistryRoot::LocalMachine, kGameKey, u"InstallType",
                                           RegistryValue::String(u"2"));
        (void)machine.registry.write_value(RegistryRoot::LocalMachine, kGameKey, u"ManualPath",
                                           RegistryValue::String(u"\\mods\\"));
    }
    FakeWindowMessages managerSide(machine.windows);
    auto managerWindow = managerSide.listen(kManagerMainClass, u"Corvex");
    ASSERT_TRUE(managerWindow);

    Process p(machine, program);
    TfrmMain& w = p.Start();
    ASSERT_EQ(w.zuActionManager.AutoInstall(), !c.manual);
    int raisedDuringRun = 0;
    w.ProcessMessages = [&] {
        if (!w.RunFinished) raisedDuringRun += p.backend.RaiseCount();
    };
    w.btnInstallClick();
    ASSERT_TRUE(w.RunFinished);
    EXPECT_EQ(raisedDuringRun, 0);
    EXPECT_EQ(p.backend.RaiseCount(), 1);

    std::vector<WindowMessage> received;
    while (auto message = (*managerWindow)->poll()) received.push_back(*message);
    if (c.toldManager) {
        EXPECT_EQ(received, (std::vector<WindowMessage>{{kHandOffMessage, kRunEnded, 0}}));
    } else {
        EXPECT_TRUE(received.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, MainWindowRunEnd,
                         ::testing::Values(EndCase{"Install", false, false, false, true},
                                           EndCase{"FailedInstall", true, false, false, true},
                                           EndCase{"Uninstall", false, false, true, true},
                                           EndCase{"ManualInstall", false, true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindowFinish, HandOffRunTellsOnlyTheUtilityWindow) {
    machine.AddPackage(kInstaller);
    FakeWindowMessages managerSide(machine.windows);
    auto managerWindow = managerSide.listen(kManagerMainClass, u"Corvex");
    ASSERT_TRUE(managerWindow);
    ModManager manager(machine);
    Process p(machine, kInstaller, hand_off_args(kGame));
    TfrmMain& w = p.Start();
    ASSERT_TRUE(manager.OrderStart());
    p.Pump();
    EXPECT_TRUE(w.Terminated());
    EXPECT_EQ(manager.Received(), (std::vector<uint64_t>{kReady, kSucceeded}));
    EXPECT_FALSE((*managerWindow)->poll());
    // The hidden window is not raised.
    EXPECT_EQ(p.backend.RaiseCount(), 0);
}

}  // namespace
}  // namespace brindle::app_test
