/*
 * Tests the hover hint on a TLabel that HintWindow tracks inside a 300×120 form. Hovering arms a
 * timer on the harness's fake clock, and the hint appears only once kDelayMs has passed. It shows
 * at the pointer plus kOffset and hides on leave, and long text wraps and is kept inside the form.
 * The box drawn into the form must match RenderHintPicture pixel for pixel.
 */
#include "gui/hint_window.h"

#include <gtest/gtest.h>

#include "gui/gui_test_support.h"
#include "gui/hint_picture.h"
#include "gui/label.h"

namespace brindle::gui {
namespace {

using test::GuiHarness;

class HintWindowTest : public ::testing::Test {
protected:
    GuiHarness h{300, 120};
    TLabel target{&h.form};
    HintWindow hint{&h.form};
    int enters = 0;

    void SetUp() override {
        target.SetBounds(10, 10, 60, 20);
        target.SetHint(u"Installs the selected modification");
        target.SetShowHint(true);
        target.OnMouseEnter = [this](Control&) { ++enters; };
        // Tracking hooks the label's hover, but the label's own OnMouseEnter must keep running,
        // which the enter count checks.
        hint.Track(target);
    }
};

TEST_F(HintWindowTest, ShowsAfterTheDelayNearThePointerAndHidesOnLeave) {
    h.Move(20, 15);
    EXPECT_EQ(enters, 1);  // the target's own handler still runs
    // One millisecond short of the delay, the hint is still hidden; the next millisecond shows it.
    h.RunFor(HintWindow::kDelayMs - 1);
    EXPECT_FALSE(hint.Visible());
    h.RunFor(1);
    ASSERT_TRUE(hint.Visible());
    // The box is placed at the pointer plus kOffset, so it does not cover the pointer.
    EXPECT_EQ(hint.Left(), 20 + HintWindow::kOffset.x);
    EXPECT_EQ(hint.Top(), 15 + HintWindow::kOffset.y);
    // The box does not lie under the pointer, so the target keeps the hover.
    EXPECT_FALSE(hint.BoundsRect().Contains({20, 15}));
    h.Move(200, 100);
    EXPECT_FALSE(hint.Visible());
}

TEST_F(HintWindowTest, LeavingBeforeTheDelayShowsNothing) {
    h.Move(20, 15);
    h.RunFor(HintWindow::kDelayMs / 2);
    h.Move(200, 100);
    h.RunFor(HintWindow::kDelayMs * 4);
    EXPECT_FALSE(hint.Visible());
}

TEST_F(HintWindowTest, ControlsWithoutShowHintGetNone) {
    target.SetShowHint(false);
    h.Move(20, 15);
    h.RunFor(HintWindow::kDelayMs * 2);
    EXPECT_FALSE(hint.Visible());
}

TEST_F(HintWindowTest, LongTextWrapsAndTheBoxStaysInsideTheForm) {
    std::u16string text;
    for (int i = 0; i < 30; ++i) text += u"word ";
    // Arms the hint at 290,110, near the form's bottom-right corner, so the box has to move left
    // and up to stay inside.
    hint.Arm(text, {290, 110});
    h.RunFor(HintWindow::kDelayMs);
    ASSERT_TRUE(hint.Visible());
    EXPECT_GT(hint.Lines().size(), 1u);
    EXPECT_LE(hint.Width(), HintWindow::kMaxTextWidth + 2 * HintWindow::kPadding);
    EXPECT_LE(hint.BoundsRect().right, 300);
    EXPECT_GE(hint.Top(), 0);
    EXPECT_LE(hint.BoundsRect().bottom, 120);
    // Painted with a border in its own colour.
    const Bitmap& frame = h.Frame();
    // The pixel on the left edge differs from one 2 px inside, which shows a border drawn in a
    // colour other than the fill.
    EXPECT_NE(ToTColor(frame.At(hint.Left(), hint.Top() + 2)), ToTColor(frame.At(hint.Left() + 2, hint.Top() + 2)));
}

TEST_F(HintWindowTest, TheBoxDrawnAloneMatchesTheOneInTheForm) {
    h.Move(20, 15);
    h.RunFor(HintWindow::kDelayMs);
    ASSERT_TRUE(hint.Visible());
    const Bitmap& frame = h.Frame();
    // The standalone picture must match the hint's size and every pixel of it in the frame. Empty
    // text gives an empty picture.
    const Bitmap alone = RenderHintPicture(*h.face, target.Hint());
    ASSERT_EQ(alone.Width(), hint.Width());
    ASSERT_EQ(alone.Height(), hint.Height());
    for (int y = 0; y < alone.Height(); ++y)
        for (int x = 0; x < alone.Width(); ++x)
            ASSERT_EQ(alone.At(x, y), frame.At(hint.Left() + x, hint.Top() + y)) << x << "," << y;
    EXPECT_TRUE(RenderHintPicture(*h.face, u"").Empty());
}

}  // namespace
}  // namespace brindle::gui
