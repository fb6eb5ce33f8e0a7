/*
 * Tests three value controls. The first is a vertical slider whose thumb position maps to a value
 * from 0 to Max, both when set in code and when clicked or dragged. The second is a progress
 * control that fills a share of its width with a tiled image and can take a background and end
 * caps. The third is a progress bar with a background, margins and a drawing orientation. The
 * slider fixture is 100 high with a 20-high thumb, so the thumb travels 80 pixels, and every
 * OnScroll position is recorded.
 */
#include <gtest/gtest.h>

#include "controls/VelaProgressBar.h"
#include "controls/VelaProgressPng.h"
#include "controls/VelaSlider.h"
#include "gui/gui_test_support.h"

namespace brindle::controls {
namespace {

using gui::FromTColor;
using gui::test::GuiHarness;
using gui::test::Solid;
using gui::test::Strip;

// The description slider as the edge cases have it: 100 high, a thumb of
// two 12 x 20 frames over a 12-pixel track, Max 100.
class SliderTest : public ::testing::Test {
protected:
    void SetUp() override {
        s.SetBounds(10, 0, 12, 100);
        s.SetSliderImage(Solid(12, 10, 0x404040));
        // A strip of two 12 x 20 frames makes the thumb 20 high, which leaves 100 - 20 = 80 pixels
        // of travel.
        s.SetSliderButton(Strip(12, 20, {0x0000FF, 0x00FF00}));
        s.OnScroll = [this](gui::Control&, int& position) { scrolls.push_back(position); };
        h.Frame();
    }
    GuiHarness h{100, 120};
    VelaSlider s{&h.form};
    std::vector<int> scrolls;
};

TEST_F(SliderTest, PositionSetsTheThumbAndIsClamped) {
    struct Case {
        int set, position, thumb_top;
    };
    // Position 50 puts the thumb at 50 * 80 / 100 = 40. A value of 150 is clamped to 100, which is
    // the bottom at 80, and -5 is clamped to 0.
    for (const Case& c : {Case{50, 50, 40}, Case{150, 100, 80}, Case{-5, 0, 0}}) {
        s.SetPosition(c.set);
        EXPECT_EQ(s.Position(), c.position) << c.set;
        EXPECT_EQ(s.ThumbTop(), c.thumb_top) << c.set;
    }
    // OnScroll fires on every set, including the clamped ones.
    EXPECT_EQ(scrolls.size(), 3u);  // raised each time
}

TEST_F(SliderTest, ClicksOnTheTrackJumpThere) {
    struct Case {
        int y, thumb_top, position;
    };
    // A click at y 60 puts the thumb top at 50, which maps to 50 * 100 / 80 = 62.5, truncated to
    // 62. A click at y 5 pins the thumb to the top.
    for (const Case& c : {Case{60, 50, 62}, Case{75, 80, 100}, Case{5, 0, 0}}) {
        s.SetPosition(0);
        h.Frame();
        h.ClickAt(15, c.y + 0);
        EXPECT_EQ(s.ThumbTop(), c.thumb_top) << c.y;
        EXPECT_EQ(s.Position(), c.position) << c.y;
    }
}

TEST_F(SliderTest, DraggingStopsAtTheTrackEndAndHighlights) {
    s.SetPosition(0);
    h.Frame();
    // The pointer moves over the thumb before the press, as a real pointer would.
    h.Move(11, 5);
    h.Down(11, 5);
    EXPECT_TRUE(s.Dragging());
    EXPECT_EQ(s.ThumbTop(), 0);  // pressing alone does not move the thumb
    // Pressed 5 pixels into the thumb, the pointer at y 45 puts the thumb top at 40, which is
    // position 40 * 100 / 80 = 50.
    h.Move(11, 45);
    EXPECT_EQ(s.ThumbTop(), 40);
    EXPECT_EQ(s.Position(), 50);
    EXPECT_TRUE(s.Highlighted());
    h.Move(11, 300);  // far below: the pressed slider keeps the pointer
    EXPECT_EQ(s.ThumbTop(), 80);
    EXPECT_EQ(s.Position(), 100);
    h.Up(11, 300);
    EXPECT_FALSE(s.Dragging());
    EXPECT_FALSE(s.Highlighted());
    EXPECT_EQ(s.ThumbTop(), 80);
}

TEST_F(SliderTest, ClickOnTheThumbWithoutMovingLeavesItInPlace) {
    s.SetPosition(50);
    h.Frame();
    h.ClickAt(11, 50);  // 10 pixels into the thumb at 40
    EXPECT_EQ(s.ThumbTop(), 40);
    EXPECT_EQ(s.Position(), 50);
}

TEST_F(SliderTest, WithoutMaxNothingMovesAndReleaseResetsTheThumb) {
    s.SetPosition(50);
    // With Max at 0, the slider ignores new positions, and a click leaves the thumb at the top.
    s.SetMax(0);
    s.SetPosition(10);
    EXPECT_EQ(s.Position(), 50);
    h.ClickAt(15, 90);
    EXPECT_EQ(s.ThumbTop(), 0);
}

TEST_F(SliderTest, NotTallerThanItsThumbItStaysAtZero) {
    // A slider as tall as its thumb has no travel, so both setting and dragging keep the position
    // at 0.
    s.SetHeight(20);
    h.Frame();
    s.SetPosition(60);
    EXPECT_EQ(s.Position(), 0);
    EXPECT_EQ(s.ThumbTop(), 0);
    h.ClickAt(15, 10);
    EXPECT_EQ(s.Position(), 0);
    h.Down(11, 2);
    h.Move(11, 19);
    EXPECT_EQ(s.Position(), 0);
    h.Up(11, 19);
}

TEST_F(SliderTest, WidthFollowsThePictures) {
    // The width is the larger of the track picture's width and one thumb frame's width: 12 here
    // and 30 below.
    s.SetSliderImage(Solid(6, 10, 0x404040));  // narrower than the 24-wide thumb picture
    EXPECT_EQ(s.Width(), 12);
    s.SetSliderImage(Solid(30, 10, 0x404040));
    EXPECT_EQ(s.Width(), 30);
}

class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        p.SetBounds(0, 0, 241, 10);
        p.SetProgressImage(Solid(4, 10, 0x00FF00));
    }
    GuiHarness h{260, 20};
    VelaProgressPng p{&h.form};
};

TEST_F(ProgressTest, FillsItsShareAndClampsPositionAndMax) {
    struct Case {
        int set, position, filled;
    };
    // Position 50 fills 241 * 50 / 100 = 120.5, truncated to 120. A value of 120 is clamped to 100
    // and fills all 241, and -7 is clamped to 0.
    for (const Case& c : {Case{50, 50, 120}, Case{120, 100, 241}, Case{-7, 0, 0}}) {
        p.SetPosition(c.set);
        EXPECT_EQ(p.Position(), c.position) << c.set;
        EXPECT_EQ(p.FilledWidth(), c.filled) << c.set;
    }
    // Max is kept at 1 or more, and Min and the margin at 0 or more.
    p.SetMax(0);
    EXPECT_EQ(p.Max(), 1);
    p.SetMin(-3);
    EXPECT_EQ(p.Min(), 0);
    p.SetLeftRightMargin(-2);
    EXPECT_EQ(p.LeftRightMargin(), 0);
}

TEST_F(ProgressTest, DrawsTheFilledPartAndNoStaleFillWhenGoingBack) {
    p.SetPosition(50);
    // The fill covers columns 0 to 119, so column 121 must show something else.
    EXPECT_EQ(h.Frame().At(119, 5), FromTColor(0x00FF00));
    EXPECT_NE(h.Frame().At(121, 5), FromTColor(0x00FF00));
    // Moving back must repaint the part that is no longer filled.
    p.SetPosition(10);
    EXPECT_NE(h.Frame().At(100, 5), FromTColor(0x00FF00));
}

TEST_F(ProgressTest, BackgroundSetsTheWidthAndCapsDrawOverTheFill) {
    // The background picture sets the width, and an empty picture later leaves that width
    // unchanged.
    p.SetBackgroundImage(Solid(200, 12, 0x202020));
    EXPECT_EQ(p.Width(), 200);
    p.SetBackgroundImage(gui::Picture());  // an empty one is ignored
    EXPECT_EQ(p.Width(), 200);
    // Loaded takes the height from the background, which is 12.
    p.Loaded();
    EXPECT_EQ(p.Height(), 12);
    p.SetLeftImage(Solid(3, 12, 0xFF0000));
    p.SetRightImage(Solid(3, 12, 0x0000FF));
    p.SetPosition(100);
    const gui::Bitmap& f = h.Frame();
    // The left and right caps paint over the fill at each end, while the middle shows the fill.
    EXPECT_EQ(f.At(1, 5), FromTColor(0xFF0000));
    EXPECT_EQ(f.At(100, 5), FromTColor(0x00FF00));
    EXPECT_EQ(f.At(198, 5), FromTColor(0x0000FF));
    EXPECT_EQ(f.At(100, 11), FromTColor(0x202020));  // below the 10-high fill
}

TEST(ProgressBar, DrawsItsBackgroundAndTheHorizontalFill) {
    GuiHarness h{200, 30};
    VelaProgressBar bar{&h.form};
    bar.SetBounds(0, 0, 100, 20);
    // Both pictures stand for a PNG and a GIF: their transparency is their own.
    gui::Picture background = Solid(120, 20, 0x202020);
    background.SetOwnTransparency(true);
    bar.SetBackgroundImage(background);
    EXPECT_EQ(bar.Width(), 120);
    bar.SetMax(0);
    EXPECT_EQ(bar.Max(), 1);
    bar.SetMax(100);
    bar.SetPosition(-20);
    EXPECT_EQ(bar.Position(), 0);
    bar.SetLeftRightMargin(10);
    bar.SetTopBottomMargin(4);
    gui::Picture fill = Solid(4, 4, 0x00FF00);
    fill.SetOwnTransparency(true);
    bar.SetProgressImage(fill);
    bar.SetPosition(50);  // filled (120 - 10) * 50 / 100 = 55: x 5 … 50
    const gui::Bitmap& f = h.Frame();
    EXPECT_EQ(f.At(20, 10), FromTColor(0x00FF00));
    EXPECT_EQ(f.At(52, 10), FromTColor(0x202020));
    // Row 2 lies inside the 4-pixel top margin, so it shows the background.
    EXPECT_EQ(f.At(20, 2), FromTColor(0x202020));
    bar.SetDrawOrientation(VelaProgressBar::TDrawOrientation::pdoVertical);
    EXPECT_EQ(h.Frame().At(20, 10), FromTColor(0x202020));  // only horizontal fills
}

}  // namespace
}  // namespace brindle::controls
