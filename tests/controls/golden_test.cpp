// The controls' main states as pictures, compared with golden images.
#include <gtest/gtest.h>

#include "controls/TRVImageScroll.h"
#include "controls/VelaCheckBox.h"
#include "controls/VelaPageGraphicControl.h"
#include "controls/VelaImageButton.h"
#include "controls/VelaProgressPng.h"
#include "controls/VelaSlider.h"
#include "controls/VelaStechButton.h"
#include "controls/skin_pictures.h"
#include "gui/gui_test_support.h"

namespace brindle::controls {
namespace {

#ifdef BRINDLE_CONTROLS_GOLDEN_DIR
using gui::test::GuiHarness;

// The golden images' folder comes from a compile definition; without it none of these tests is
// built.
const char* kDir = BRINDLE_CONTROLS_GOLDEN_DIR;

// One button is checked in three states, each frame repainted after the pointer event and compared
// with its own golden image.
TEST(ControlsGolden, StechButtonNormalHoverPressed) {
    GuiHarness h(120, 32);
    h.form.SetColor(0x302820);
    VelaStechButton b(&h.form);
    b.SetBounds(8, 4, 104, 24);
    const auto skin = skins::StechButton();
    b.SetLeftPartButton(skin.left);
    b.SetCenterPartButton(skin.center);
    b.SetRightPartButton(skin.right);
    b.SetLeftPartButtonMouse(skin.leftMouse);
    b.SetCenterPartButtonMouse(skin.centerMouse);
    b.SetRightPartButtonMouse(skin.rightMouse);
    b.SetFont(gui::Font{u"Tahoma", 12, true, gui::clWhite});
    b.SetFontColorNormal(0xE0E0E0);
    b.SetFontColorMouse(0x40FFFF);
    b.SetCaption(u"Install");
    EXPECT_TRUE(gui::test::MatchesGolden(h.Frame(), kDir, "stech_normal"));
    // The pointer is moved inside the button before the pressed state, so the press lands on a
    // hovered button.
    h.Move(50, 15);
    EXPECT_TRUE(gui::test::MatchesGolden(h.Frame(), kDir, "stech_hover"));
    h.Down(50, 15);
    EXPECT_TRUE(gui::test::MatchesGolden(h.Frame(), kDir, "stech_pressed"));
}

// Compares one frame holding the whole family: checkboxes unchecked, checked and disabled-checked,
// which size themselves from the skin because of their zero bounds. It also has an enabled and a
// disabled arrow button, a slider at position 40, and a progress bar at position 60.
TEST(ControlsGolden, CheckBoxesImageButtonsSliderProgress) {
    GuiHarness h(160, 60);
    h.form.SetColor(0x302820);
    VelaCheckBox off(&h.form), on(&h.form), disabled(&h.form);
    const gui::Picture box = skins::CheckBox();
    for (VelaCheckBox* c : {&off, &on, &disabled}) c->SetSkin(box);
    off.SetBounds(4, 4, 0, 0);
    on.SetBounds(24, 4, 0, 0);
    on.SetChecked(true);
    disabled.SetBounds(44, 4, 0, 0);
    disabled.SetChecked(true);
    disabled.SetEnabled(false);
    VelaImageButton up(&h.form), down(&h.form);
    up.SetSkinEnable(true);
    down.SetSkinEnable(true);
    up.SetSkinImage(skins::ArrowButton(true));
    down.SetSkinImage(skins::ArrowButton(false));
    up.SetBounds(64, 4, 30, 30);
    down.SetBounds(90, 4, 30, 30);
    down.SetEnabled(false);
    VelaSlider slider(&h.form);
    slider.SetBounds(140, 2, 0, 56);
    slider.SetSliderImage(skins::SliderTrack());
    slider.SetSliderButton(skins::SliderThumb());
    slider.SetPosition(40);
    VelaProgressPng progress(&h.form);
    progress.SetBounds(4, 34, 0, 0);
    progress.SetBackgroundImage(skins::ProgressBackground(120));
    progress.SetProgressImage(skins::ProgressFill());
    progress.SetLeftRightMargin(2);
    progress.SetTopBottomMargin(2);
    // Loaded is called once both images and both margins are set, and before the position.
    progress.Loaded();
    progress.SetPosition(60);
    EXPECT_TRUE(gui::test::MatchesGolden(h.Frame(), kDir, "family"));
}

// Compares the screenshot strip and the model chooser in one frame. The strip holds a landscape
// and a portrait picture, at most 64 high, 4 pixels apart and with a shadow. The chooser has two
// pages and three model images, one of them shown as disabled.
TEST(ControlsGolden, ScreenshotStripAndModelChooser) {
    GuiHarness h(260, 150);
    h.form.SetColor(0x302820);
    TRVImageScroll strip(&h.form);
    strip.SetBounds(4, 4, 0, 140);
    strip.SetMaxImageHeight(64);
    strip.SetSpaceImages(4);
    strip.SetMargin(4);
    strip.SetDrawShadow(true);
    strip.AddPicture(gui::test::Strip(40, 60, {0x3060C0, 0x60C030}));  // landscape
    strip.AddPicture(gui::test::Strip(30, 20, {0xC03060}, true));      // portrait
    VelaPageGraphicControl page(&h.form);
    page.SetBounds(80, 4, 176, 140);
    page.SetTabSkin(gui::test::Solid(16, 16, 0x505050));
    page.SetActiveTabSkin(gui::test::Solid(16, 20, 0x2080E0));
    page.SetPictureBack(gui::test::Solid(40, 30, 0x806040));
    page.SetPictureBackDisable(gui::test::Solid(40, 30, 0x404040));
    page.TabsTop = 2;
    page.TabBufferHeight = 0;
    page.TransparentColor = page.TabTransparentColor;  // no background: the strip lets the window show
    page.SetTopFirstImageMargin(4);
    page.SetTopImageMargin(20);
    page.SetLeftFirstImageMargin(8);
    page.SetImageMargin(16);
    page.LabelDisableDeltaTop = 8;
    page.LabelDisableDeltaWidth = 0;
    page.FontLabels.Size = 10;
    page.LabelFontDisable.Size = 10;
    // Each [lang] section maps numbered keys to strings, and the pages' and images' captions use
    // the same section-and-key layout.
    page.Langs = u"[en]\r\n0=Replaced by <model>\r\n1=Taken";
    page.AddPage(u"[1]\r\nen=Cars", 1, u"en");
    page.AddPage(u"[2]\r\nen=Bikes", 2, u"en");
    page.AddImage(u"", 0, gui::test::Solid(40, 30, 0x00C0FF), true, u"", u"[400]\r\nen=Stallion", 400);
    page.AddImage(u"", 0, gui::test::Solid(40, 30, 0xFFC000), true, u"", u"[401]\r\nen=Bravura", 401);
    page.AddImage(u"", 0, gui::test::Solid(40, 30, 0x40FF40), true, u"", u"[402]\r\nen=Landstalker", 402);
    page.SetLanguage(u"en");
    // Model 401 is marked as disabled, with the name of the mod that takes it.
    page.SetDisabledNames({{401, u"Another mod"}});
    EXPECT_TRUE(gui::test::MatchesGolden(h.Frame(), kDir, "strip_chooser"));
}
#endif

}  // namespace
}  // namespace brindle::controls
