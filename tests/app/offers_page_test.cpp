// The partner-offers page of the main window against a fake SDK running
// its own threads: the lines made from the slides, the two modes, the
// choice handed back to each slide's own record, the partner installation
// after the mod with its progress, its end and the SDK's release.

#include <gtest/gtest.h>

#include "app/offers_fake_sdk.h"
#include "app/uninstaller_place.h"
#include "base/text.h"

namespace brindle::app_test {
namespace {

using engine_test::N9Entry;
using engine_test::N9Op;
using engine_test::PackagePlan;
using engine_test::PackageRecord;
namespace phrase = window_phrase;

const std::u16string kSuppressed = u"Установите наш браузер и получите бонус.";

// A package whose one record writes a file, so the run reports progress.
PackagePlan writing_plan(bool fails = false) {
    PackagePlan plan;
    plan.records.push_back(
        PackageRecord{'N', 9, engine_test::n9_body({N9Entry{N9Op::Write, "big.dat", std::string(10000, 'b')}})});
    if (fails) plan.records.push_back(PackageRecord{'N', 9, engine_test::n9_body({N9Entry{N9Op::Fail, "x", ""}})});
    return plan;
}

std::vector<std::vector<std::u16string>> two_by_two() {
    return {{u"Browser", u"Toolbar"}, {u"Player", u"Cleaner"}};
}

class OffersPage : public ::testing::Test {
protected:
    void SetUp() override {
        machine.AddRememberedGame(kGame);
        machine.AddPackage(kInstaller, writing_plan());
    }

    std::vector<std::u16string> Captions(const TfrmMain& w) {
        std::vector<std::u16string> out;
        for (const auto& line : w.Offers) out.push_back(line->lbl.Caption());
        return out;
    }

    Machine machine;
};

TEST_F(OffersPage, TwoSlidesGiveFourLinesAndEachSlideGetsItsOwnMarks) {
    FakeOfferSdk sdk(two_by_two());
    OfferProcess p(machine, kInstaller, sdk.Api());
    TfrmMain& w = p.Start();
    EXPECT_EQ(sdk.inits, 1);
    EXPECT_EQ(sdk.place, u"389");
    ASSERT_TRUE(w.HasOffers);
    EXPECT_EQ(w.btnInstall.Caption(), w.Phrase(phrase::kNext));
    EXPECT_EQ(Captions(w), (std::vector<std::u16string>{u"Browser", u"Toolbar", u"Player", u"Cleaner"}));
    for (const auto& line : w.Offers) EXPECT_FALSE(line->lbl.Visible());

    w.btnInstallClick();  // to the offers page
    EXPECT_EQ(w.Step, 1);
    EXPECT_EQ(w.lblModName.Caption(), w.Phrase(phrase::kPartnersTitle));
    EXPECT_EQ(w.btnInstall.Caption(), w.Phrase(phrase::kInstall));
    EXPECT_TRUE(w.chkCustomInstall.Visible());
    EXPECT_TRUE(w.chkCustomInstall.Checked());
    EXPECT_FALSE(w.chkUserInstall.Checked());
    int previousTop = -1;
    for (const auto& line : w.Offers) {
        EXPECT_TRUE(line->chk.Visible());
        EXPECT_TRUE(line->chk.Checked());
        EXPECT_GT(line->chk.Top(), previousTop);  // one below the other, in slide order
        previousTop = line->chk.Top();
    }

    // Custom mode: the first slide's second box and the second slide's
    // first box are switched off, independently.
    w.chkUserInstall.Click();
    w.Offers[1]->chk.Click();
    w.Offers[2]->lbl.Click();
    w.btnInstallClick();  // the run
    EXPECT_EQ(w.OfferShare, 4);
    EXPECT_TRUE(w.PartnerInstall);
    EXPECT_EQ(sdk.installs, 1);
    EXPECT_EQ(sdk.applied, (std::vector<std::vector<uint32_t>>{{1, 0}, {0, 1}}));
    for (const auto& line : w.Offers) EXPECT_FALSE(line->chk.Visible() || line->lbl.Visible());

    ASSERT_TRUE(p.PumpUntil([&] { return sdk.finalizes == 1; }));
    EXPECT_EQ(w.Step, 3);
    EXPECT_TRUE(sdk.finalizedAfterEnd);
}

TEST_F(OffersPage, FullModeLocksTheLinesAndCustomModeFreesThem) {
    FakeOfferSdk sdk(two_by_two());
    OfferProcess p(machine, kInstaller, sdk.Api());
    TfrmMain& w = p.Start();
    w.btnInstallClick();
    const TchkItem& first = *w.Offers[0];

    struct Case {
        const char* what;
        std::function<void()> act;
        bool custom;
    };
    const std::vector<Case> cases = {
        {"full mode as the page opens", [] {}, false},
        {"custom mode by its box", [&] { w.chkUserInstall.Click(); }, true},
        {"custom box clicked again stays on", [&] { w.chkUserInstall.Click(); }, true},
        {"full mode by its label", [&] { w.lblCustomInstall.Click(); }, false},
        {"full box clicked again stays on", [&] { w.chkCustomInstall.Click(); }, false},
        {"custom mode by its label", [&] { w.lblUserInstall.Click(); }, true},
        {"full mode by its box", [&] { w.chkCustomInstall.Click(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        EXPECT_EQ(w.chkUserInstall.Checked(), c.custom);
        EXPECT_EQ(w.chkCustomInstall.Checked(), !c.custom);
        EXPECT_EQ(first.chk.Enabled(), c.custom);
        EXPECT_EQ(first.lbl.FontColor(), c.custom ? offer_colors::kSelectable : offer_colors::kLocked);
        EXPECT_EQ(first.lbl.FontColorMouse(), c.custom ? offer_colors::kHover : offer_colors::kLocked);
        EXPECT_EQ(first.lbl.Cursor(), c.custom ? gui::TCursor::crHandPoint : gui::TCursor::crDefault);
        // Back in full mode every line is chosen again.
        if (!c.custom) { EXPECT_TRUE(first.chk.Checked()); }
    }
}

TEST_F(OffersPage, LabelClickAndHoverActOnlyOnAnEnabledLine) {
    FakeOfferSdk sdk(two_by_two());
    OfferProcess p(machine, kInstaller, sdk.Api());
    TfrmMain& w = p.Start();
    w.btnInstallClick();
    TchkItem& line = *w.Offers[3];

    // Full mode: locked.
    line.lbl.Click();
    EXPECT_TRUE(line.chk.Checked());
    line.lbl.MouseEnter();
    EXPECT_FALSE(line.chk.Mouse());
    EXPECT_EQ(line.lbl.FontColor(), offer_colors::kLocked);

    // Custom mode: the label toggles its own line only.
    w.chkUserInstallClick();
    line.lbl.Click();
    EXPECT_FALSE(line.chk.Checked());
    EXPECT_TRUE(w.Offers[2]->chk.Checked());
    line.lbl.Click();
    EXPECT_TRUE(line.chk.Checked());
    line.lbl.MouseEnter();
    EXPECT_TRUE(line.chk.Mouse());
    EXPECT_EQ(line.lbl.FontColor(), offer_colors::kHover);
    line.lbl.MouseLeave();
    EXPECT_FALSE(line.chk.Mouse());
    EXPECT_EQ(line.lbl.FontColor(), offer_colors::kSelectable);
}

TEST_F(OffersPage, SuppressedAndRoomlessLinesAreNeverShownOrChosen) {
    // The second slide has more lines than fit above the install button.
    std::vector<std::vector<std::u16string>> slides = {{u"Browser", kSuppressed, u"Player"}, {}, {}};
    for (int i = 0; i < 40; ++i) slides[1].push_back(u"Long offer " + utf8_to_utf16(std::to_string(i)));
    slides[2] = {u"After the room ran out"};
    FakeOfferSdk sdk(slides);
    OfferProcess p(machine, kInstaller, sdk.Api(), {kSuppressed});
    TfrmMain& w = p.Start();
    ASSERT_TRUE(w.HasOffers);
    EXPECT_TRUE(w.IsSuppressedOffer(kSuppressed));
    EXPECT_FALSE(w.IsSuppressedOffer(kSuppressed + u" "));

    // The suppressed line takes no room: the next line sits where it is.
    EXPECT_EQ(w.Offers[1]->chk.Top(), w.Offers[2]->chk.Top());
    w.btnInstallClick();
    int offered = 0;
    for (const auto& line : w.Offers) {
        SCOPED_TRACE(utf16_to_utf8(line->lbl.Caption()));
        const bool suppressed = line->lbl.Caption() == kSuppressed;
        if (suppressed) { EXPECT_FALSE(line->Offered); }
        EXPECT_EQ(line->chk.Visible(), line->Offered);
        EXPECT_EQ(line->chk.Checked(), line->Offered);
        if (!line->Offered) continue;
        ++offered;
        EXPECT_LE(line->lbl.Top() + line->lbl.Height() + 8, w.btnInstall.Top() - 20);
    }
    EXPECT_GT(offered, 2);
    EXPECT_LT(offered, 42);

    // Custom mode enables every line; the ones never offered still stay out.
    w.chkUserInstallClick();
    for (auto& line : w.Offers) line->chk.SetChecked(true);
    w.btnInstallClick();
    ASSERT_EQ(sdk.applied.size(), 3u);
    EXPECT_EQ(sdk.applied[0], (std::vector<uint32_t>{1, 0, 1}));
    const auto& second = sdk.applied[1];
    const auto firstUnchosen = std::find(second.begin(), second.end(), 0u);
    EXPECT_EQ(std::count(second.begin(), firstUnchosen, 1u), offered - 2);
    EXPECT_EQ(std::count(firstUnchosen, second.end(), 1u), 0);
    EXPECT_EQ(sdk.applied[2], (std::vector<uint32_t>{0}));
    EXPECT_EQ(w.OfferShare, 2 * offered);
    ASSERT_TRUE(p.PumpUntil([&] { return w.Step == 3; }));
}

TEST_F(OffersPage, CustomModeWithNothingChosenStillReportsToTheSdk) {
    FakeOfferSdk sdk(two_by_two());
    OfferProcess p(machine, kInstaller, sdk.Api());
    TfrmMain& w = p.Start();
    w.btnInstallClick();
    w.chkUserInstallClick();
    for (auto& line : w.Offers) line->lbl.Click();
    w.btnInstallClick();
    EXPECT_TRUE(w.PartnerInstall);
    EXPECT_EQ(w.OfferShare, 0);
    EXPECT_EQ(sdk.installs, 1);
    EXPECT_EQ(sdk.applied, (std::vector<std::vector<uint32_t>>{{0, 0}, {0, 0}}));
    // The window waits for the SDK's end on the progress page.
    EXPECT_EQ(w.Step, 2);
    EXPECT_TRUE(w.Running);
    ASSERT_TRUE(p.PumpUntil([&] { return !w.Running; }));
    EXPECT_EQ(w.Step, 3);
    EXPECT_EQ(w.lblStatus.Caption(), w.Phrase(phrase::kInstallSucceeded));
}

TEST_F(OffersPage, EachFinishedPartnerAddsTwoAndTheEndLeadsToTheFinishPage) {
    FakeOfferSdk sdk({{u"Browser", u"Toolbar"}, {u"Player"}});
    sdk.held = true;
    OfferProcess p(machine, kInstaller, sdk.Api());
    TfrmMain& w = p.Start();
    w.btnInstallClick();
    w.btnInstallClick();
    EXPECT_EQ(w.OfferShare, 6);
    // The mod's own run leaves two points per chosen program: a run that
    // reads its whole package ends at 94. (This package's last bytes are
    // not counted as read, so its own share ends at 99.)
    const uint64_t own = w.zuActionManager.Progress() * 100 / w.zuActionManager.ProgressMax();
    ASSERT_GE(own, 99u);
    const int modEnd = static_cast<int>(own) - 6;
    EXPECT_EQ(w.Progress.Position(), modEnd);
    EXPECT_TRUE(w.Running);
    EXPECT_EQ(w.Step, 2);

    // Per program: 50 % (no change), then 100 % with its name (+2).
    const std::vector<int> added = {0, 2, 2, 4, 4, 6};
    for (size_t i = 0; i < added.size(); ++i) {
        sdk.Release();
        ASSERT_TRUE(p.PumpUntil([&] { return sdk.returned == static_cast<int>(i + 1); })) << i;
        EXPECT_EQ(w.Progress.Position(), modEnd + added[i]) << i;
        EXPECT_TRUE(w.Running);
    }
    EXPECT_EQ(sdk.finalizes, 0);
    sdk.Release();  // the end
    ASSERT_TRUE(p.PumpUntil([&] { return sdk.finalizes == 1; }));
    EXPECT_TRUE(sdk.finalizedAfterEnd);  // never inside the handler its sender waited on
    EXPECT_FALSE(w.Running);
    EXPECT_TRUE(w.RunFinished);
    EXPECT_EQ(w.Step, 3);
    EXPECT_EQ(w.btnInstall.Caption(), w.Phrase(phrase::kFinish));
    EXPECT_EQ(machine.startMenu.shortcut_count(), 1u);
    EXPECT_TRUE(w.btnExit.Enabled());
}

TEST_F(OffersPage, ReportsOutsideThePartnerInstallationChangeNothing) {
    FakeOfferSdk sdk(two_by_two());
    // A transfer thread reports after the end.
    sdk.script = [] {
        return std::vector<FakeOfferSdk::Report>{{u"", 100, 1}, {u"Browser", 100, 0}, {u"", 100, 1}};
    };
    OfferProcess p(machine, kInstaller, sdk.Api());
    TfrmMain& w = p.Start();
    // Before any installation the callback returns at once and the window
    // hears nothing.
    EXPECT_EQ(TfrmMain::PartnerInstallCallback(u"Browser", 100, 1), 1u);
    EXPECT_FALSE(w.PollWindowMessages());
    EXPECT_EQ(w.Step, 0);

    w.btnInstallClick();
    w.btnInstallClick();
    ASSERT_TRUE(p.PumpUntil([&] { return sdk.finalizes == 1 && sdk.returned == 3; }));
    EXPECT_EQ(w.Progress.Position(), 100);
    EXPECT_EQ(w.Step, 3);
    // The finish page came once: the later end changed nothing.
    EXPECT_TRUE(w.RunFinished);
    EXPECT_FALSE(w.Running);
    EXPECT_EQ(sdk.finalizes, 1);
}

TEST_F(OffersPage, AFailedRunInstallsNoPartnerProgram) {
    machine.AddPackage(kInstaller, writing_plan(true));
    FakeOfferSdk sdk(two_by_two());
    OfferProcess p(machine, kInstaller, sdk.Api());
    TfrmMain& w = p.Start();
    w.btnInstallClick();
    w.btnInstallClick();
    EXPECT_FALSE(w.PartnerInstall);
    EXPECT_EQ(sdk.installs, 0);
    EXPECT_EQ(w.Step, 3);
    EXPECT_FALSE(w.Running);
    EXPECT_EQ(w.lblStatus.Caption(), w.Phrase(phrase::kInstallFailed));
}

TEST_F(OffersPage, WithoutOffersTheFirstClickStartsTheRun) {
    struct Case {
        const char* what;
        std::vector<std::vector<std::u16string>> slides;
        bool bound;
        bool loadsNothing;
        bool partnerInstall;  // only suppressed lines still go to the SDK
    };
    const std::vector<Case> cases = {
        {"no SDK", two_by_two(), false, false, false},
        {"no offers", two_by_two(), true, true, false},
        {"no slides", {}, true, false, false},
        {"slides without boxes", {{}, {}}, true, false, false},
        {"only suppressed offers", {{kSuppressed}}, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeOfferSdk sdk(c.slides);
        sdk.loadsNothing = c.loadsNothing;
        OfferProcess p(machine, kInstaller, c.bound ? sdk.Api() : PartnerOfferApi{}, {kSuppressed});
        TfrmMain& w = p.Start();
        EXPECT_FALSE(w.HasOffers);
        EXPECT_EQ(w.btnInstall.Caption(), w.Phrase(phrase::kInstall));
        w.btnInstallClick();
        EXPECT_EQ(w.PartnerInstall, c.partnerInstall);
        ASSERT_TRUE(p.PumpUntil([&] { return w.Step == 3; }));
        EXPECT_FALSE(w.Running);
        EXPECT_EQ(w.lblStatus.Caption(), w.Phrase(phrase::kInstallSucceeded));
        if (c.partnerInstall) { EXPECT_EQ(sdk.applied, (std::vector<std::vector<uint32_t>>{{0}})); }
    }
}

TEST_F(OffersPage, UninstallerAndHandOffNeverLoadOffers) {
    {
        Process installer(machine, kInstaller);
        installer.Start().btnInstallClick();
    }
    struct Case {
        const char* what;
        std::u16string program;
        std::vector<std::u16string> arguments;
    };
    ModManager manager(machine);
    const std::vector<Case> cases = {
        {"uninstaller", uninstaller_place(kGame, u"car.exe", u""), {}},
        {"hand-off", std::u16string(kInstaller), hand_off_args(kGame)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeOfferSdk sdk(two_by_two());
        OfferProcess p(machine, c.program, sdk.Api(), {}, c.arguments);
        TfrmMain& w = p.Start();
        EXPECT_EQ(sdk.loads, 0);
        EXPECT_FALSE(w.HasOffers);
        EXPECT_TRUE(w.Offers.empty());
    }
}

TEST_F(OffersPage, ARefusedStartBringsTheOffersPageBack) {
    FakeOfferSdk sdk(two_by_two());
    OfferProcess p(machine, kInstaller, sdk.Api());
    TfrmMain& w = p.Start();
    w.btnInstallClick();
    w.chkUserInstallClick();
    w.Offers[0]->lbl.Click();
    // The uninstaller cannot be written: the run is refused before it began.
    machine.files.fail_open(uninstaller_place(kGame, u"car.exe", u"") + u".brindle-tmp", 5);
    w.btnInstallClick();
    EXPECT_EQ(w.Step, 1);
    EXPECT_EQ(sdk.installs, 0);
    EXPECT_TRUE(w.chkUserInstall.Visible());
    for (const auto& line : w.Offers) EXPECT_TRUE(line->lbl.Visible() && line->chk.Visible());
    // The choice is kept for the next try.
    EXPECT_FALSE(w.Offers[0]->chk.Checked());
    EXPECT_TRUE(w.Offers[1]->chk.Checked());
}

TEST_F(OffersPage, AWindowThatGoesLetsWaitingSdkThreadsReturn) {
    FakeOfferSdk sdk(two_by_two());
    OfferProcess p(machine, kInstaller, sdk.Api());
    TfrmMain& w = p.Start();
    w.btnInstallClick();
    w.btnInstallClick();
    ASSERT_TRUE(w.Running);
    // Nobody pumps: the first report waits for the window, which goes.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(sdk.returned, 0);
    p.Close();
    EXPECT_EQ(sdk.finalizes, 1);
    EXPECT_TRUE(sdk.finalizedAfterEnd);
    EXPECT_EQ(sdk.returned, 9);  // every report returned, none was acted on
}

}  // namespace
}  // namespace brindle::app_test
