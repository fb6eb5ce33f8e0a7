// The toolkit's drawing as pictures: a small scene of fills, a gradient,
// a stretched and keyed picture and text, compared with its golden image.
#include <gtest/gtest.h>

#include "gui/canvas.h"
#include "gui/gui_test_support.h"

namespace brindle::gui {
namespace {

#ifdef BRINDLE_GUI_GOLDEN_DIR
TEST(GuiGolden, Scene) {
    test::GuiHarness h(96, 48);
    Bitmap& frame = const_cast<Bitmap&>(h.Frame());
    Canvas c(frame, h.face.get());
    c.FillGradient({0, 0, 96, 48}, FromTColor(0x402010), FromTColor(0xE0C080));
    c.FillRect({4, 4, 28, 28}, Premultiply(255, 0, 0, 160));
    c.FrameRect({30, 4, 54, 28}, FromTColor(clWhite), 2);
    Picture pic = test::Strip(4, 4, {0x00FF00, clFuchsia, 0x0000FF});
    pic.SetTransparent(true);
    pic.SetTransparentColor(clFuchsia);
    c.Stretch(pic, {58, 4, 94, 16});
    Font font{u"Tahoma", 12, true, clWhite};
    c.TextOut(font, 4, 32, u"Brindle Ёж");
    EXPECT_TRUE(test::MatchesGolden(frame, BRINDLE_GUI_GOLDEN_DIR, "scene"));
}
#endif

}  // namespace
}  // namespace brindle::gui
