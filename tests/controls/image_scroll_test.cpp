/*
 * Tests a vertical picture strip whose settings are clamped, whose pictures are fitted into square
 * cells, and which scrolls one cell per call through timer ticks. Clicks count only when press and
 * release land on the same picture. The fixture places a 135 x 547 strip at x 10 on a harness form
 * and records each index passed to OnImageClick. Tests add solid 200 x 100 pictures, drive the
 * harness clock or pointer, and then read the strip's state back.
 */
#include "controls/TRVImageScroll.h"

#include <gtest/gtest.h>

#include "gui/gui_test_support.h"

namespace brindle::controls {
namespace {

using gui::Rect;
using gui::test::GuiHarness;
using gui::test::Solid;

// The main window's strip: 135-pixel cells, 2 pixels apart, margin 3,
// 547 high.
class ImageScrollTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The strip's left edge at 10 is why the click tests add 10 to every x they use.
        strip.SetBounds(10, 0, 135, 547);
        strip.SetSpaceImages(2);
        strip.SetMaxImageHeight(135);
        strip.SetMargin(3);
        strip.SetScrollSpeed(15);
        // The index arrives by reference; the test only copies it.
        strip.OnImageClick = [this](const gui::Picture&, int& index) { clicked.push_back(index); };
    }
    void Add(int n) {
        // Each picture gets its own colour, so no two cells look alike when drawn.
        for (int i = 0; i < n; ++i) strip.AddPicture(Solid(200, 100, 0x102030 + static_cast<unsigned>(i)));
    }
    GuiHarness h{200, 560};
    TRVImageScroll strip{&h.form};
    std::vector<int> clicked;
};

TEST_F(ImageScrollTest, SettingsAreClamped) {
    strip.SetMaxImageHeight(10);
    // A height below 32 is raised to 32, and the width follows the cell height.
    EXPECT_EQ(strip.MaxImageHeight(), 32);
    EXPECT_EQ(strip.Width(), 32);
    strip.SetScrollSpeed(0);
    // A speed of 0 still gives the animation timer an interval of 1 rather than 0.
    EXPECT_EQ(strip.AnimationTimer().Interval(), 1u);
    strip.SetScrollSpeed(5000);
    EXPECT_EQ(strip.ScrollSpeed(), 1000);
    strip.SetShowGrid(true);
    strip.SetGridLineWidth(9);
    // The grid pen is capped at 4, so the width below is 32 plus 4 on each side.
    EXPECT_EQ(strip.GridLineWidth(), 4);
    strip.SetMaxImageHeight(32);  // the width rule counts the pen on both sides
    EXPECT_EQ(strip.Width(), 32 + 8);
    // A pen width of 0 turns the grid off but leaves the last width, 4, in place.
    strip.SetGridLineWidth(0);
    EXPECT_FALSE(strip.ShowGrid());
    EXPECT_EQ(strip.GridLineWidth(), 4);
}

TEST_F(ImageScrollTest, PicturesFitTheirCellsAndEmptyOnesAreSkipped) {
    struct Case {
        int w, h, index;
        Rect want;
    };
    // The cell interior is 135 - 2 * 3 = 129 wide, from 3 to 132. A wide picture fills that width
    // and is centred in height. Cell 1 sits one step of 135 + 2 = 137 lower (34 + 137 = 171), and
    // a tall picture gets the same box turned on its side.
    for (const Case& c : {Case{200, 100, 0, {3, 34, 132, 98}}, Case{200, 100, 1, {3, 171, 132, 235}},
                          Case{100, 200, 0, {34, 3, 98, 132}}}) {
        EXPECT_EQ(strip.GetProportionall(Solid(c.w, c.h, 0), c.index), c.want) << c.w << "x" << c.h << " #" << c.index;
    }
    strip.AddPicture(gui::Picture());
    // An empty picture is not added at all.
    EXPECT_EQ(strip.rImagesCount(), 0);
}

TEST_F(ImageScrollTest, ScrollsOneCellInTicksOfItsStep) {
    Add(4);
    EXPECT_TRUE(strip.Scroll(25));
    EXPECT_FALSE(strip.Scrolling());  // 547 div 135 = 4 pictures fit
    EXPECT_TRUE(strip.Scroll(-25));
    EXPECT_FALSE(strip.Scrolling());  // already at the top
    Add(1);
    // The top of cell 1 is taken before scrolling so the 137-pixel shift can be checked.
    const int top = strip.Entries()[1]->rect.top;
    strip.Scroll(25);
    // The position jumps to its target of one cell as soon as the scroll starts, before any tick
    // runs.
    EXPECT_EQ(strip.ScrollPosition(), 1.0);
    strip.Scroll(25);  // ignored while the first runs
    EXPECT_EQ(strip.ScrollPosition(), 1.0);
    int ticks = 0;
    // The 100-tick cap stops the loop if the animation never ends.
    while (strip.Scrolling() && ticks < 100) {
        h.RunFor(15);
        ++ticks;
    }
    EXPECT_EQ(ticks, 6);  // 5 x 25, then 12
    EXPECT_EQ(strip.Entries()[1]->rect.top, top - 137);
    EXPECT_TRUE(strip.FindNext());
    EXPECT_FALSE(strip.FindFirst());
    strip.SetScrollSpeed(15);
    // A step larger than the 137-pixel cell finishes the whole move in a single tick.
    strip.Scroll(-200);  // one tick of 137
    h.RunFor(15);
    EXPECT_FALSE(strip.Scrolling());
    EXPECT_EQ(strip.Entries()[1]->rect.top, top);
}

TEST_F(ImageScrollTest, ClicksNeedPressAndReleaseOnTheSamePicture) {
    Add(2);
    h.Frame();
    // y 60 lies inside picture 0's box, which runs from 34 to 98.
    h.ClickAt(10 + 60, 60);  // picture 0, edge-inclusive rectangles
    EXPECT_EQ(clicked, std::vector<int>{0});
    EXPECT_EQ(h.backend.CurrentCursor(), gui::TCursor::crHandPoint);
    h.Down(10 + 60, 60);
    // y 200 lies in picture 1's box (171 to 235), so press and release differ and no click is
    // recorded.
    h.Up(10 + 60, 200);  // released on picture 1
    EXPECT_EQ(clicked, std::vector<int>{0});
    h.Move(10 + 60, 140);  // between the pictures
    EXPECT_EQ(h.backend.CurrentCursor(), gui::TCursor::crDefault);
    // fPicture(1) returns a pointer into the entry and also raises OnImageClick with index 1, as
    // the recorded clicks show.
    EXPECT_EQ(strip.fPicture(1), &strip.Entries()[1]->picture);
    EXPECT_EQ(strip.SelectedIndex(), 1);
    EXPECT_EQ(strip.fPicture(7), nullptr);  // out of range: nothing raised
    EXPECT_EQ(clicked, (std::vector<int>{0, 1}));
    // Drawing a frame after clearing checks that an empty strip paints.
    strip.ClearEntries();
    EXPECT_EQ(strip.rImagesCount(), 0);
    h.Frame();
}

}  // namespace
}  // namespace brindle::controls
