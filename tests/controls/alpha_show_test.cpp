/*
 * Tests TzuAlphaShow's fade-in and fade-out on a harness form, driving its timer by advancing the
 * harness clock one tick at a time. The fixture hides the form and sets a speed of 20, so every
 * Show() starts from opacity 0. It also counts OnShow and BeforeClose calls. Ticks records the
 * form's alpha after each tick until the fade timer stops. The tests cover a full fade-in, a close
 * request that becomes a fade-out, repeated and early close requests, and the paths that skip the
 * fade.
 */
#include "controls/TzuAlphaShow.h"

#include <gtest/gtest.h>

#include "gui/gui_test_support.h"

namespace brindle::controls {
namespace {

using gui::TCloseAction;
using gui::test::GuiHarness;

class AlphaShowTest : public ::testing::Test {
protected:
    // Hiding first matters: Show() on an already visible form would not start the fade from 0, and
    // the tick counts below assume a step of 20.
    void SetUp() override {
        h.form.Hide();
        fade.SetAlphaSpeed(20);
        fade.OnShow = [this](gui::Timer&) { ++shown; };
        fade.BeforeClose = [this](gui::Form&) { ++before_close; };
    }
    // The opacity after each tick until the timer stops (at most `limit`).
    std::vector<int> Ticks(int limit = 400) {
        std::vector<int> values;
        // The limit keeps a timer that never stops from hanging the test.
        while (fade.FadeTimer().Enabled() && limit-- > 0) {
            h.RunFor(TzuAlphaShow::kTickMs);
            values.push_back(h.form.AlphaBlendValue());
        }
        return values;
    }
    GuiHarness h;
    TzuAlphaShow fade{h.form};
    int shown = 0;
    int before_close = 0;
};

// From 0 by 20 gives 20, 40 … 240 in twelve ticks; the thirteenth is clamped to 255 and fires
// OnShow once.
TEST_F(AlphaShowTest, FadesInInThirteenTicks) {
    h.form.Show();
    EXPECT_EQ(h.backend.Opacity(), 0);
    const auto values = Ticks();
    ASSERT_EQ(values.size(), 13u);
    EXPECT_EQ(values[0], 20);
    EXPECT_EQ(values[11], 240);
    EXPECT_EQ(values[12], 255);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(h.backend.Opacity(), 255);
}

TEST_F(AlphaShowTest, FadesOutThenClosesOnTheSecondRequest) {
    h.form.Show();
    Ticks();
    // The close is intercepted: the form stays alive and visible while the fade-out runs.
    h.form.Close();
    EXPECT_FALSE(h.form.Freed());
    EXPECT_TRUE(h.form.Visible());
    const auto values = Ticks();
    // 235 … 15 by 20, 14 … 0 by 1, then the tick that closes.
    ASSERT_EQ(values.size(), 12u + 15u + 1u);
    EXPECT_EQ(values[0], 235);
    EXPECT_EQ(values[11], 15);
    EXPECT_EQ(values[12], 14);
    // values[26] is the last step down to 0; values[27] is the tick that frees the form.
    EXPECT_EQ(values[26], 0);
    EXPECT_TRUE(h.form.Freed());
    EXPECT_FALSE(h.backend.IsVisible());
    EXPECT_EQ(before_close, 1);
}

TEST_F(AlphaShowTest, FurtherCloseRequestsDoNotRestartTheFadeOut) {
    h.form.Show();
    Ticks();
    h.form.Close();
    for (int i = 0; i < 5; ++i) h.RunFor(TzuAlphaShow::kTickMs);
    const int alpha = h.form.AlphaBlendValue();
    // Five ticks in, the alpha is 155; a second Close must leave it there, not restart from 255.
    h.form.Close();  // the player clicks close again
    EXPECT_EQ(h.form.AlphaBlendValue(), alpha);
    EXPECT_FALSE(h.form.Freed());
    Ticks();
    EXPECT_TRUE(h.form.Freed());
}

TEST_F(AlphaShowTest, CloseDuringFadeInJumpsToFullAndFadesOut) {
    h.form.Show();
    h.RunFor(3 * TzuAlphaShow::kTickMs);
    // After three ticks the alpha is 60; Close jumps to 255 and ends the fade-in, so OnShow never
    // fires.
    h.form.Close();
    EXPECT_EQ(h.form.AlphaBlendValue(), 255);
    EXPECT_FALSE(fade.FadingIn());
    Ticks();
    EXPECT_TRUE(h.form.Freed());
    EXPECT_EQ(shown, 0);
}

TEST_F(AlphaShowTest, SettingsAndBypasses) {
    fade.SetAlphaSpeed(50);
    // 50 leaves the speed at 20, and 0 is raised to 1.
    EXPECT_EQ(fade.AlphaSpeed(), 20);
    fade.SetAlphaSpeed(0);
    EXPECT_EQ(fade.AlphaSpeed(), 1);

    // Inactive: shown at the designed value, closed at once.
    fade.SetActive(false);
    h.form.SetAlphaBlendValue(200);
    h.form.Show();
    EXPECT_EQ(h.form.AlphaBlendValue(), 200);
    h.form.Close();
    EXPECT_FALSE(h.form.Visible());  // hidden as proposed
    fade.SetActive(true);

    // Once the session ends, closing is not intercepted.
    h.form.Show();
    // After QueryEndSession, Close goes through without a fade.
    fade.QueryEndSession();
    h.form.Close();
    EXPECT_FALSE(h.form.Visible());

    // AfterClose decides instead of the fade-out.
    GuiHarness other;
    // A separate harness whose form was never hidden; caMinimize from AfterClose wins, so the form
    // is minimized but visible and no fade starts.
    TzuAlphaShow fade2(other.form);
    fade2.AfterClose = [](gui::Form&, TCloseAction& action) { action = TCloseAction::caMinimize; };
    other.form.Close();
    EXPECT_TRUE(other.backend.Minimized());
    EXPECT_TRUE(other.form.Visible());
    EXPECT_FALSE(fade2.FadeTimer().Enabled());
}

}  // namespace
}  // namespace brindle::controls
