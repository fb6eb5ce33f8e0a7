/*
 * Checks the software Canvas that paints into a Bitmap: clipping with a save and restore stack
 * under translation, premultiplied source-over blending with a constant opacity, stretched, tiled,
 * partial and colour-keyed picture drawing, how a Picture picks its colour key, and frames,
 * gradients and lines. Each test paints onto a small white bitmap and compares single pixels with
 * the colours it expects, so an off-by-one edge or a wrong blend shows up as one mismatched pixel.
 */
#include "gui/canvas.h"

#include <gtest/gtest.h>

#include "gui/gui_test_support.h"

namespace brindle::gui {
namespace {

constexpr Pixel kRed = FromTColor(0x0000FF);
constexpr Pixel kBlue = FromTColor(0xFF0000);
constexpr Pixel kWhite = FromTColor(clWhite);

TEST(Canvas, FillsOnlyInsideTheClipStackAndRestoresIt) {
    Bitmap b(10, 10, kWhite);
    Canvas c(b, nullptr);
    c.Save();
    c.Translate(2, 2);
    c.ClipTo({0, 0, 4, 4});
    c.Save();
    c.ClipTo({2, 2, 10, 10});  // narrows to (4,4)-(6,6) absolute
    // The fill rectangle is far larger than the bitmap, so only the clip decides which pixels
    // change.
    c.FillRect({-5, -5, 20, 20}, kRed);
    c.Restore();
    // The first Restore brings back the clip of the outer Save, still given in the translated
    // coordinates.
    EXPECT_EQ(c.ClipRect(), (Rect{0, 0, 4, 4}));
    c.Restore();
    // After the second Restore the translation and clip are gone too, so (9,9) is the absolute
    // pixel.
    c.FillRect({9, 9, 10, 10}, kBlue);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool red = x >= 4 && x < 6 && y >= 4 && y < 6;
            const Pixel want = (x == 9 && y == 9) ? kBlue : red ? kRed : kWhite;
            ASSERT_EQ(b.At(x, y), want) << x << "," << y;
        }
}

TEST(Canvas, BlendsPremultipliedSourceOverAndConstantOpacity) {
    Bitmap b(2, 1, kWhite);
    Canvas c(b, nullptr);
    // Half-transparent black over white leaves red at about 255 * (1 - 128/255) = 127, and the
    // result stays opaque.
    c.FillRect({0, 0, 1, 1}, Premultiply(0, 0, 0, 128));  // half black over white
    Picture red(Bitmap(1, 1, kRed));
    // An opacity of 64 out of 255 over white keeps red at 255 and lowers green to about 255 * (1 -
    // 64/255) = 191.
    c.Draw(red, 1, 0, 64);
    EXPECT_NEAR(PixelR(b.At(0, 0)), 127, 1);
    EXPECT_EQ(PixelA(b.At(0, 0)), 255);
    EXPECT_EQ(PixelR(b.At(1, 0)), 255);
    EXPECT_NEAR(PixelG(b.At(1, 0)), 191, 1);
}

TEST(Canvas, StretchTileSubRectangleAndColourKey) {
    // A 2x1 picture: red | blue.
    Bitmap src(2, 1);
    src.Set(0, 0, kRed);
    src.Set(1, 0, kBlue);
    Picture pic(src);
    Bitmap b(8, 2, kWhite);
    Canvas c(b, nullptr);
    // Two source columns stretched to four: columns 0 and 1 take the first pixel, columns 2 and 3
    // the second.
    c.Stretch(pic, {0, 0, 4, 1});
    EXPECT_EQ(b.At(1, 0), kRed);
    EXPECT_EQ(b.At(2, 0), kBlue);
    c.Tile(pic, {4, 0, 7, 1});  // red blue red, clipped at 7
    EXPECT_EQ(b.At(4, 0), kRed);
    EXPECT_EQ(b.At(6, 0), kRed);
    EXPECT_EQ(b.At(7, 0), kWhite);
    // Only source column 1 is drawn, placed at (0,1), so (1,1) keeps its white.
    c.DrawPart(pic, {1, 0, 2, 1}, 0, 1);
    EXPECT_EQ(b.At(0, 1), kBlue);
    EXPECT_EQ(b.At(1, 1), kWhite);
    pic.SetTransparent(true);
    pic.SetTransparentColor(0x0000FF);  // red is the key
    // With red as the key, the red pixel is skipped and the white below it stays.
    c.Draw(pic, 2, 1);
    EXPECT_EQ(b.At(2, 1), kWhite);
    EXPECT_EQ(b.At(3, 1), kBlue);
}

TEST(Canvas, BitmapsWithoutOwnKeyUseTheirBottomLeftPixel) {
    Bitmap src(2, 2, kBlue);
    src.Set(0, 1, kRed);
    Picture pic(src);
    pic.SetTransparent(true);
    // In the 2x2 bitmap the bottom-left pixel is (0,1), the one set to red.
    EXPECT_EQ(pic.ColorKey(), kRed);
    pic.SetOwnTransparency(true);  // a PNG: its alpha decides
    EXPECT_FALSE(pic.ColorKey());
}

TEST(Canvas, FrameGradientAndLine) {
    Bitmap b(6, 6, kWhite);
    Canvas c(b, nullptr);
    c.FrameRect({0, 0, 6, 6}, kRed, 1);
    EXPECT_EQ(b.At(0, 0), kRed);
    EXPECT_EQ(b.At(5, 5), kRed);
    EXPECT_EQ(b.At(1, 1), kWhite);
    c.FillGradient({1, 1, 5, 5}, FromTColor(clBlack), kWhite);
    // The gradient runs top to bottom over rows 1 to 4: the first row is fully black, the last
    // fully white, and the rows between rise in between.
    EXPECT_EQ(PixelR(b.At(2, 1)), 0);
    EXPECT_EQ(PixelR(b.At(2, 4)), 255);
    EXPECT_LT(PixelR(b.At(2, 2)), PixelR(b.At(2, 3)));
    Bitmap l(5, 5, kWhite);
    Canvas lc(l, nullptr);
    lc.Line({0, 0}, {4, 4}, kBlue);
    EXPECT_EQ(l.At(3, 3), kBlue);
    EXPECT_EQ(l.At(4, 4), kWhite);  // the end point is not drawn
}

}  // namespace
}  // namespace brindle::gui
