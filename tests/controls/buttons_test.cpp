/*
 * Exercises the skinned button-like controls on a 400 × 120 harness form. Skins are built with
 * Solid (one colour) and Strip (a row or stack of coloured frames). The tests send pointer events
 * with Move, Down, Up and ClickAt and advance timers with RunFor. They then read pixels from
 * h.Frame(), which repaints, or read the controls' own state. Each test builds its own controls,
 * so no state carries over between tests.
 */
#include <gtest/gtest.h>

#include "controls/VelaCheckBox.h"
#include "controls/VelaCheckSlider.h"
#include "controls/VelaImageButton.h"
#include "controls/VelaLabelButton.h"
#include "controls/VelaLabelColor.h"
#include "controls/VelaStechButton.h"
#include "gui/gui_test_support.h"

namespace brindle::controls {
namespace {

using gui::FromTColor;
using gui::test::GuiHarness;
using gui::test::Solid;
using gui::test::Strip;

// The four colours mark which skin frame was drawn: normal, hover, pressed and disabled.
constexpr gui::TColor kN = 0x0000C0, kH = 0x00C000, kP = 0xC00000, kD = 0x808080;

class Buttons : public ::testing::Test {
protected:
    GuiHarness h{400, 120};
};

// Autosize sets the width to caption plus margin, and the alignment decides which edge stays put.
// With a 40-pixel caption the width is 70 and the button shrinks by 30. apCenter moves it to 115,
// apLeft to 130 so the right edge stays at 200, and apRight keeps 100.
TEST_F(Buttons, StechButtonAutoSizeKeepsItsPlaceByAlignment) {
    struct Case {
        TAligmentPosition align;
        int left_after;  // started at left 100, width 100
    };
    // 40-pixel caption + margin 30 = 70 wide: 30 narrower than before.
    for (const Case& c : {Case{TAligmentPosition::apCenter, 115}, Case{TAligmentPosition::apLeft, 130},
                          Case{TAligmentPosition::apRight, 100}}) {
        VelaStechButton b(&h.form);
        b.SetBounds(100, 10, 100, 20);
        // A caption exactly 40 pixels wide in the button's font.
        std::u16string caption;
        while (b.TextWidth(caption + u"i") <= 40) caption += u"i";
        const int text = b.TextWidth(caption);
        b.SetCaption(caption);
        b.SetTextMargin(30);
        b.SetAlignPosition(c.align);
        b.SetAutoSize(true);
        h.Frame();
        EXPECT_EQ(b.Width(), text + 30);
        const int shrink = 100 - (text + 30);
        // Halving the shrink for apCenter keeps the centre in place; apLeft moves by the whole
        // shrink so the right edge stays fixed.
        const int want = c.align == TAligmentPosition::apCenter ? 100 + shrink / 2
                         : c.align == TAligmentPosition::apLeft ? 100 + shrink
                                                                : 100;
        EXPECT_EQ(b.Left(), want) << static_cast<int>(c.align);
        (void)c.left_after;
    }
}

TEST_F(Buttons, StechButtonKeepsItsNeighbourAgainstItsLeftEdge) {
    VelaStechButton exit(&h.form), lang(&h.form);
    exit.SetBounds(300, 20, 60, 20);
    lang.SetBounds(0, 0, 40, 20);
    // With nmLeft, the exit button places lang so that lang's right edge meets exit's left edge
    // and their tops match.
    exit.SetNearControl(&lang);
    exit.SetNearMovedControl(TNearMoved::nmLeft);
    lang.SetCaption(u"Deutsch");
    lang.SetAutoSize(true);
    lang.SetAlignPosition(TAligmentPosition::apLeft);
    h.Frame();
    EXPECT_EQ(lang.Left() + lang.Width(), exit.Left());
    EXPECT_EQ(lang.Top(), exit.Top());
    // A wider caption on the language button: it grows to the left and stays.
    lang.SetCaption(u"Deutsch Deutsch");
    h.Frame();
    exit.Invalidate();
    h.Frame();
    EXPECT_EQ(lang.Left() + lang.Width(), exit.Left());
}

// The bounds ask for height 30, but the button takes the middle piece's 20. In a 100-wide button
// at x 10, x 107 lies where a 5-wide right cap would go (105–109), so seeing the middle colour
// there shows that no cap was drawn.
TEST_F(Buttons, StechButtonLooksAndCaptionPlace) {
    VelaStechButton b(&h.form);
    b.SetBounds(10, 10, 100, 30);
    b.SetLeftPartButton(Solid(5, 20, kN));
    b.SetCenterPartButton(Solid(2, 20, kN));
    b.SetRightPartButton(Solid(5, 20, kN));
    b.SetLeftPartButtonMouse(Solid(5, 20, kH));
    b.SetCenterPartButtonMouse(Solid(2, 20, kH));
    const gui::Bitmap& f = h.Frame();
    EXPECT_EQ(b.Height(), 20);  // the middle's height
    EXPECT_EQ(f.At(50, 15), FromTColor(kN));
    // No right cap in the mouse look: none is drawn in either look.
    EXPECT_EQ(f.At(107, 15), FromTColor(kN));  // the middle reaches the edge
    h.Move(50, 15);
    EXPECT_EQ(h.Frame().At(50, 15), FromTColor(kH));
    h.Down(50, 15);
    EXPECT_EQ(h.Frame().At(50, 15), FromTColor(kN));  // pressed shows the normal look
    h.Up(50, 15);
    EXPECT_EQ(h.Frame().At(50, 15), FromTColor(kH));
    h.Move(300, 100);
    EXPECT_EQ(h.Frame().At(50, 15), FromTColor(kN));
    // Disabled under the pointer, left, enabled again: not lit.
    h.Move(50, 15);
    // Disabling while hovered and leaving while disabled must not leave a stale hover once the
    // button is enabled again.
    b.SetEnabled(false);
    h.Move(300, 100);
    b.SetEnabled(true);
    EXPECT_FALSE(b.Hovered());
    EXPECT_EQ(h.Frame().At(50, 15), FromTColor(kN));
}

// A 34 × 20 strip of four frames sets the button to one frame's size, whatever the bounds. The
// hover frame is shown for one paint only, and the pressed frame lasts until the next invalidate.
TEST_F(Buttons, ImageButtonSkinFramesAreOneShot) {
    VelaImageButton b(&h.form);
    b.SetBounds(10, 10, 30, 30);
    b.SetSkinEnable(true);
    b.SetSkinImage(Strip(34, 20, {kN, kH, kP, kD}));
    EXPECT_EQ(h.Frame().At(20, 20), FromTColor(kN));
    EXPECT_EQ(b.Width(), 34);
    EXPECT_EQ(b.Height(), 20);
    h.Move(20, 20);
    EXPECT_EQ(h.Frame().At(20, 20), FromTColor(kH));
    EXPECT_FALSE(b.Hovered());  // consumed by the paint
    h.Down(20, 20);
    EXPECT_EQ(h.Frame().At(20, 20), FromTColor(kP));
    b.Invalidate();
    EXPECT_EQ(h.Frame().At(20, 20), FromTColor(kN));
    b.SetEnabled(false);
    EXPECT_EQ(h.Frame().At(20, 20), FromTColor(kD));
}

TEST_F(Buttons, ImageButtonWithoutPicturesShowsThePlaceholder) {
    VelaImageButton b(&h.form);
    b.SetBounds(10, 10, 50, 50);
    const gui::Bitmap& f = h.Frame();
    // Without pictures, 50 × 50 bounds become a 30-pixel placeholder with a black border (corners
    // at 10,10 and 39,39) and a lighter inside.
    EXPECT_EQ(b.Width(), 30);
    EXPECT_EQ(f.At(10, 10), FromTColor(gui::clBlack));
    EXPECT_EQ(f.At(39, 39), FromTColor(gui::clBlack));
    EXPECT_NE(f.At(20, 20), FromTColor(gui::clBlack));
}

TEST_F(Buttons, ImageButtonBitmapMode) {
    VelaImageButton b(&h.form);
    b.SetBounds(10, 10, 30, 30);
    // In bitmap mode the picture set by SetBitmapDisable is the one drawn when the pointer is away
    // (kN), and the button takes its 16-pixel width.
    b.SetBitmapDisable(Solid(16, 12, kN));
    b.SetBitmapMove(Solid(16, 12, kH));
    b.SetBitmapDown(Solid(16, 12, kP));
    b.SetBitmapEnabledFalse(Solid(16, 12, kD));
    EXPECT_EQ(b.Width(), 16);
    EXPECT_EQ(h.Frame().At(12, 12), FromTColor(kN));
    h.Move(12, 12);
    EXPECT_EQ(h.Frame().At(12, 12), FromTColor(kH));
    h.Down(12, 12);
    EXPECT_EQ(h.Frame().At(12, 12), FromTColor(kP));
}

// Alpha mode: what lies under the button shows through by AlphaBlendValue;
// bitmaps lose their key colour (the bottom-left pixel).
TEST_F(Buttons, ImageButtonAlphaBlendsWhatLiesBeneath) {
    // On a black form only the red channel of the blended frame survives. Values 0, 128 and 255
    // give red 200, about 100 and 0, and 400 acts like 255.
    h.form.SetColor(0x000000);
    // Something else at the window's corner: the blend must not take it.
    VelaImageButton corner(&h.form);
    // The white button at the window's corner makes a blend that read the wrong place show up as
    // non-zero green or blue.
    corner.SetBounds(0, 0, 30, 30);
    corner.SetBitmapDisable(Solid(30, 30, 0xFFFFFF));
    VelaImageButton b(&h.form);
    b.SetBounds(100, 10, 30, 30);
    b.SetSkinEnable(true);
    b.SetSkinImage(Strip(20, 20, {0x0000C8, kH, kP, kD}));  // normal frame: red 200
    b.SetAlpha(true);
    struct Case {
        int value;
        uint8_t red;
    };
    for (const Case c : {Case{0, 200}, Case{128, 100}, Case{255, 0}, Case{400, 0}}) {
        b.SetAlphaBlendValue(c.value);
        const gui::Pixel p = h.Frame().At(110, 20);
        EXPECT_NEAR(gui::PixelR(p), c.red, 1) << c.value;
        EXPECT_EQ(gui::PixelG(p), 0) << c.value;
        EXPECT_EQ(gui::PixelB(p), 0) << c.value;
    }
    // Without Alpha the value does nothing.
    b.SetAlpha(false);
    EXPECT_EQ(h.Frame().At(110, 20), FromTColor(0x0000C8));

    // Bitmap mode: the key colour is a hole, the rest is blended.
    VelaImageButton bmp(&h.form);
    // Zero bounds: the button sizes itself to the 8 × 8 picture.
    bmp.SetBounds(200, 10, 0, 0);
    gui::Picture picture = Solid(8, 8, 0x00FF00);
    // The bottom-left pixel (0,7) is the key colour, here green, so every green pixel is a hole.
    // Only the red run at x 4–7 of row 0 is drawn.
    picture.Pixels().Set(0, 7, gui::FromTColor(0x00FF00));
    for (int x = 4; x < 8; ++x) picture.Pixels().Set(x, 0, gui::FromTColor(0xFF0000));
    bmp.SetBitmapDisable(picture);
    bmp.SetAlpha(true);
    bmp.SetAlphaBlendValue(0);
    const gui::Bitmap& f = h.Frame();
    // Screen 201,4 is picture pixel (1,4), which is green, so the form shows through. Screen
    // 205,10 is pixel (5,0), which is red and stays fully red at blend value 0.
    EXPECT_EQ(f.At(201, 4), FromTColor(0x000000));  // key colour: the form shows
    EXPECT_EQ(f.At(205, 10), FromTColor(0xFF0000));
}

TEST_F(Buttons, CheckBoxFramesSizeAndClicks) {
    VelaCheckBox box(&h.form);
    box.SetBounds(10, 10, 50, 50);
    // Six 13 x 12 frames stacked: normal, normal checked, hover, hover
    // checked, disabled, disabled checked.
    const gui::TColor colors[6] = {0x000010, 0x000020, 0x000030, 0x000040, 0x000050, 0x000060};
    // The final true stacks the frames vertically. Frame n is drawn with the skin shifted up by n
    // × 12, and the box takes one frame's 13 × 12 size.
    box.SetSkin(Strip(13, 12, {colors[0], colors[1], colors[2], colors[3], colors[4], colors[5]}, true));
    EXPECT_EQ(box.Width(), 13);
    EXPECT_EQ(box.Height(), 12);
    auto shown = [&] { return h.Frame().At(15, 15); };
    EXPECT_EQ(shown(), FromTColor(colors[0]));
    h.Move(15, 15);
    EXPECT_EQ(box.FrameIndex(), 2);
    int clicks = 0;
    box.OnClick = [&](gui::Control&) { ++clicks; };
    h.Down(15, 15);
    h.Up(15, 15);
    EXPECT_TRUE(box.Checked());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(shown(), FromTColor(colors[3]));  // hover checked: skin at y = -36
    h.Down(15, 15);
    // A press that ends outside the box does not toggle it.
    h.Move(200, 100);
    h.Up(200, 100);  // released outside: no toggle
    EXPECT_TRUE(box.Checked());
    box.SetEnabled(false);
    EXPECT_EQ(shown(), FromTColor(colors[5]));  // disabled checked: y = -60
    box.SetMouse(true);
    EXPECT_FALSE(box.Mouse());  // ignored while disabled
    box.SetEnabled(true);
    box.SetMouse(true);
    EXPECT_TRUE(box.Mouse());  // a neighbouring label can light the box
}

TEST_F(Buttons, CheckBoxWithoutSkinIsTwentySquare) {
    VelaCheckBox box(&h.form);
    box.SetBounds(0, 0, 50, 40);
    // Without a skin the box is 20 × 20, whatever the bounds.
    EXPECT_EQ(box.Width(), 20);
    EXPECT_EQ(box.Height(), 20);
}

TEST_F(Buttons, LabelsHideAcceleratorMarks) {
    VelaLabelColor label(&h.form);
    label.SetCaption(u"Rock && Roll &Mod");
    // With accelerator marks shown, "&&" becomes "&" and a single "&" disappears; turning them off
    // shows the raw text.
    EXPECT_EQ(label.Lines(), std::vector<std::u16string>{u"Rock & Roll Mod"});
    label.SetShowAccelChar(false);
    EXPECT_EQ(label.Lines(), std::vector<std::u16string>{u"Rock && Roll &Mod"});
}

TEST_F(Buttons, LabelColorFollowsThePointer) {
    VelaLabelColor label(&h.form);
    label.SetBounds(10, 10, 60, 15);
    label.SetCaption(u"link");
    label.SetFontColor(3453944);
    label.SetFontColorMouse(5948154);
    h.Move(12, 12);
    // The font colour switches to the mouse colour on hover and back when the pointer leaves.
    EXPECT_EQ(label.GetFont().Color, 5948154u);
    h.Move(300, 100);
    EXPECT_EQ(label.GetFont().Color, 3453944u);
}

TEST_F(Buttons, CheckSliderSelectsTheSideUnderThePressAndClicksOnlyOnChange) {
    VelaCheckSlider s(&h.form);
    s.SetBounds(10, 10, 100, 20);
    s.AlignPosition = TAligmentPosition::apRight;  // keeps its left edge while sizing itself
    s.LEnabled1 = Solid(4, 16, kN);
    s.REnabled1 = Solid(4, 16, kN);
    s.LEnabledCenter = s.REnabledCenter = Solid(2, 16, kP);
    s.DisableCenter = Solid(2, 16, kD);
    s.DisableCenterMouse = Solid(2, 16, kH);
    s.SetCaptionLeft(u"On");
    s.SetCaptionRight(u"Off");
    int clicks = 0;
    s.OnClick = [&](gui::Control&) { ++clicks; };
    h.Frame();
    const gui::Rect left = s.LeftPartRect();
    // LeftPartRect is in control coordinates, so adding the slider's x of 10 plus 6 pixels gives a
    // point just inside the right side.
    const int right_x = 10 + left.right + 6;
    h.ClickAt(10 + 5, 12);  // the selected side again: no click
    EXPECT_EQ(clicks, 0);
    // Hovering the unselected side sets MouseOverOther, shows the hand cursor and draws
    // DisableCenterMouse (kH) there.
    h.Move(right_x, 12);
    EXPECT_TRUE(s.MouseOverOther());
    EXPECT_EQ(h.backend.CurrentCursor(), gui::TCursor::crHandPoint);
    EXPECT_EQ(h.Frame().At(right_x, 12), FromTColor(kH));
    // Selecting the other side fires OnClick once and draws the right side with REnabledCenter
    // (kP).
    h.Down(right_x, 12);
    h.Up(right_x, 12);
    EXPECT_EQ(s.EnabledPosition(), TEnabledPosition::epRight);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(h.Frame().At(right_x, 12), FromTColor(kP));
}

// The label button starts at 300,20 with zero size and two Cyrillic captions, showing item 1.
// RunFor(50) lets the shown text settle before the tests begin.
class LabelButtonTest : public Buttons {
protected:
    void SetUp() override {
        // The button keeps its right edge (apLeft) as it sizes itself.
        b.SetBounds(300, 20, 0, 0);
        b.SetLeftSkinButton(Solid(6, 16, kN));
        b.SetRightSkinButton(Solid(6, 16, kN));
        b.SetCaptionList({u"Автоматическая", u"Ручная"});
        b.SetItemIndex(1);
        h.RunFor(50);  // the item shown settles
        h.Frame();
    }
    VelaLabelButton b{&h.form};
};

TEST_F(LabelButtonTest, ClickErasesThenTypesTheNextItem) {
    const int width = b.Width();
    b.Stop();
    h.Frame();
    ASSERT_EQ(b.ShownText(), u"Ручная");
    int clicks = 0;
    b.OnClick = [&](gui::Control&) { ++clicks; };
    // The click moves from the last item to item 0, fires OnClick once and starts the animation.
    h.ClickAt(b.Left() + 3, b.Top() + 3);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(b.ItemIndex(), 0);
    std::vector<std::u16string> shown;
    // Each tick erases one character of "Ручная", leaving it empty after six ticks. Each later
    // tick types one character of "Автоматическая", padded with spaces to its 14 characters, so
    // the width never changes. Tick 19 shows 13 characters, and tick 20 completes the text and
    // stops the timer.
    for (int tick = 1; tick <= 20; ++tick) {
        h.RunFor(VelaLabelButton::kTickMs);
        shown.push_back(b.ShownText());
        h.Frame();
        EXPECT_EQ(b.Width(), width) << tick;
    }
    EXPECT_EQ(shown[0], u"Ручна");
    EXPECT_EQ(shown[5], u"");  // six characters erased
    EXPECT_EQ(shown[6], u"А             ");
    EXPECT_EQ(shown[18], u"Автоматическа ");  // thirteen typed
    EXPECT_TRUE(b.Animating() == false && !b.AnimationTimer().Enabled());  // stopped on the 20th tick
    EXPECT_EQ(b.ShownText(), u"Автоматическая");
}

TEST_F(LabelButtonTest, ItemIndexWrapsAndAClickWhileTypingNeverWritesPastTheText) {
    // With two items, index 2 wraps to 0 and -1 wraps to 1.
    b.SetItemIndex(2);
    EXPECT_EQ(b.ItemIndex(), 0);
    b.SetItemIndex(-1);
    EXPECT_EQ(b.ItemIndex(), 1);
    b.SetCaptionList({u"ab", u"abcdefgh"});
    b.SetItemIndex(1);
    b.Stop();
    h.Frame();
    b.Click();  // to "ab": erase 8 characters, then type the first
    // Erasing the 8 characters takes eight ticks, and the ninth starts typing "ab".
    h.RunFor(9 * VelaLabelButton::kTickMs);
    ASSERT_TRUE(b.Typing());
    // Switching back in mid-typing must end with exactly "abcdefgh" within 20 ticks.
    b.Click();  // to "abcdefgh" while "ab" is typed
    h.RunFor(20 * VelaLabelButton::kTickMs);
    EXPECT_FALSE(b.Animating());
    h.Frame();
    EXPECT_EQ(b.ShownText(), u"abcdefgh");
}

}  // namespace
}  // namespace brindle::controls
