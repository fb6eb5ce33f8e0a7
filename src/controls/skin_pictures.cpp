/*
 * Draws the default skin pictures into bitmaps and wraps them as Pictures. Pill makes the shared
 * rounded, shaded shape: the button's caps and middle are cut out of one pill with Crop so they
 * join without a seam, and the arrow and slider frames are pills laid side by side. The check box
 * frames are filled rectangles stacked in one column. All colours go through Rgb, which
 * premultiplies them, and flags are picked by a name match that ignores the case of ASCII letters.
 */
#include "controls/skin_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gui/canvas.h"

namespace brindle::controls::skins {

namespace {

using gui::Bitmap;
using gui::Canvas;
using gui::Picture;
using gui::Pixel;
using gui::Premultiply;

// Alpha defaults to opaque; the casts to 8 bits wrap values outside 0 to 255, and the callers here
// stay inside that range.
Pixel Rgb(int r, int g, int b, int a = 255) {
    return Premultiply(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b),
                       static_cast<uint8_t>(a));
}

// A rounded, vertically shaded pill of w x h; `part` picks the left cap,
// the middle column or the right cap of it.
Bitmap Pill(int w, int h, Pixel top, Pixel bottom, Pixel border) {
    Bitmap b(w, h);
    Canvas c(b, nullptr);
    c.FillGradient({0, 0, w, h}, top, bottom);
    c.FrameRect({0, 0, w, h}, border);
    // Round the corners by clearing what lies outside a radius.
    const int r = std::min(6, h / 2);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // cx, cy is the nearest point of the rectangle shrunk by r; a pixel more than r + 0.5
            // from it is outside the rounded corner. Example: width 18, r 6, pixel (0, 0) gives
            // (6, 6), a distance of about 8.5, so it is cleared.
            const int cx = x < r ? r : x >= w - r ? w - r - 1 : x;
            const int cy = y < r ? r : y >= h - r ? h - r - 1 : y;
            const double d = std::hypot(x - cx, y - cy);
            if (d > r + 0.5) b.Set(x, y, 0);
        }
    return b;
}

Bitmap Crop(const Bitmap& src, gui::Rect r) {
    // Copies r's pixels into a bitmap of r's size; r must lie inside src.
    Bitmap out(r.Width(), r.Height());
    for (int y = 0; y < r.Height(); ++y)
        for (int x = 0; x < r.Width(); ++x) out.Set(x, y, src.At(r.left + x, r.top + y));
    return out;
}

void Triangle(Bitmap& b, int left, int size, bool up, Pixel color) {
    // size / 3 rows, row n being 2n + 1 pixels wide around the centre. Pointing up the rows run
    // down from size / 3, otherwise up from 2 * size / 3; for size 22 that is rows 7 to 13 or 14
    // down to 8.
    const int cx = left + size / 2;
    for (int row = 0; row < size / 3; ++row) {
        const int y = up ? size / 3 + row : size * 2 / 3 - row;
        for (int x = cx - row; x <= cx + row; ++x) b.Set(x, y, color);
    }
}

}  // namespace

StechButtonSkin StechButton() {
    // One 18 x 24 pill for each look, so the caps keep its rounded ends and the middle is a plain
    // column from between them.
    const Bitmap normal = Pill(18, 24, Rgb(70, 110, 170), Rgb(30, 50, 90), Rgb(20, 30, 60));
    const Bitmap mouse = Pill(18, 24, Rgb(110, 160, 230), Rgb(50, 80, 140), Rgb(30, 50, 90));
    StechButtonSkin s;
    // Left cap from x 0 to 8, middle from 8 to 10, right cap from 10 to 18.
    s.left = Picture(Crop(normal, {0, 0, 8, 24}));
    s.center = Picture(Crop(normal, {8, 0, 10, 24}));
    s.right = Picture(Crop(normal, {10, 0, 18, 24}));
    s.leftMouse = Picture(Crop(mouse, {0, 0, 8, 24}));
    s.centerMouse = Picture(Crop(mouse, {8, 0, 10, 24}));
    s.rightMouse = Picture(Crop(mouse, {10, 0, 18, 24}));
    return s;
}

Picture CheckBox() {
    Bitmap b(13, 72);
    Canvas c(b, nullptr);
    const Pixel faces[3] = {Rgb(235, 235, 235), Rgb(255, 250, 200), Rgb(150, 150, 150)};
    const Pixel borders[3] = {Rgb(60, 60, 60), Rgb(200, 140, 20), Rgb(110, 110, 110)};
    for (int frame = 0; frame < 6; ++frame) {
        // Frame n starts at y n * 12; pairs of frames share a look (frame / 2), and the odd frame
        // of each pair gets the tick.
        const int top = frame * 12;
        const int look = frame / 2;
        c.FillRect({0, top, 13, top + 12}, faces[look]);
        c.FrameRect({0, top, 13, top + 12}, borders[look]);
        if (frame % 2 == 1) {
            // A tick: two strokes.
            const Pixel ink = look == 2 ? Rgb(90, 90, 90) : Rgb(20, 120, 40);
            // A short stroke going down to the right from (3, 5), then a longer one going up to
            // the right from (6, 6), each made of 2 x 2 squares.
            for (int i = 0; i < 3; ++i) c.FillRect({3 + i, top + 5 + i, 5 + i, top + 7 + i}, ink);
            for (int i = 0; i < 5; ++i) c.FillRect({6 + i, top + 6 - i, 8 + i, top + 8 - i}, ink);
        }
    }
    return Picture(std::move(b));
}

Picture ArrowButton(bool up) {
    Bitmap b(88, 22);
    const Pixel faces[4] = {Rgb(60, 80, 110), Rgb(90, 120, 170), Rgb(30, 45, 70), Rgb(80, 80, 80)};
    for (int f = 0; f < 4; ++f) {
        // Each frame is a flat pill (same top and bottom colour) put into its 22-pixel column,
        // then the arrow is drawn over it; the last frame's arrow is grey.
        Bitmap pill = Pill(22, 22, faces[f], faces[f], Rgb(20, 25, 35));
        Canvas c(b, nullptr);
        c.DrawBitmap(pill, f * 22, 0);
        Triangle(b, f * 22, 22, up, f == 3 ? Rgb(130, 130, 130) : Rgb(240, 240, 240));
    }
    return Picture(std::move(b));
}

Picture SliderTrack() {
    Bitmap b(6, 16);
    Canvas c(b, nullptr);
    // The slider stretches this track over its own height.
    c.FillGradient({0, 0, 6, 16}, Rgb(40, 40, 48), Rgb(60, 60, 70), false);
    return Picture(std::move(b));
}

Picture SliderThumb() {
    Bitmap b(24, 20);
    Canvas c(b, nullptr);
    // Normal frame at x 0 and the lighter highlighted frame at x 12, the two halves the slider
    // picks between.
    c.DrawBitmap(Pill(12, 20, Rgb(150, 160, 180), Rgb(100, 110, 130), Rgb(40, 40, 50)), 0, 0);
    c.DrawBitmap(Pill(12, 20, Rgb(200, 215, 240), Rgb(130, 150, 190), Rgb(40, 40, 50)), 12, 0);
    return Picture(std::move(b));
}

Picture ProgressBackground(int width) {
    // At least 12 wide, so the two 6-pixel corners fit.
    width = std::max(width, 12);
    return Picture(Pill(width, 14, Rgb(25, 25, 30), Rgb(45, 45, 55), Rgb(10, 10, 10)));
}

Picture ProgressFill() {
    Bitmap b(4, 10);
    Canvas c(b, nullptr);
    c.FillGradient({0, 0, 4, 10}, Rgb(140, 230, 120), Rgb(40, 150, 40));
    return Picture(std::move(b));
}

namespace {

// Three equal horizontal stripes, top to bottom.
Bitmap Tricolour(Pixel top, Pixel middle, Pixel bottom) {
    Bitmap b(kFlagWidth, kFlagHeight);
    Canvas c(b, nullptr);
    // third is 5 for the 16-pixel height, so the middle stripe takes the 6 rows that are left.
    const int third = kFlagHeight / 3;
    c.FillRect({0, 0, kFlagWidth, third}, top);
    c.FillRect({0, third, kFlagWidth, kFlagHeight - third}, middle);
    c.FillRect({0, kFlagHeight - third, kFlagWidth, kFlagHeight}, bottom);
    return b;
}

// Blue field, white diagonals with red ones inside, a white-edged red
// cross: readable at this size without being an exact drawing.
Bitmap CrossesFlag() {
    const Pixel blue = Rgb(1, 33, 105), white = Rgb(255, 255, 255), red = Rgb(200, 16, 46);
    Bitmap b(kFlagWidth, kFlagHeight, blue);
    // slope gives the y of the corner-to-corner diagonal at an x; d1 and d2 are a pixel centre's
    // vertical distances to the two diagonals, red under 0.8 and white under 1.8.
    const double slope = static_cast<double>(kFlagHeight) / kFlagWidth;
    for (int y = 0; y < kFlagHeight; ++y)
        for (int x = 0; x < kFlagWidth; ++x) {
            const double cy = y + 0.5, cx = x + 0.5;
            const double d1 = std::abs(cy - cx * slope), d2 = std::abs(cy - (kFlagWidth - cx) * slope);
            const double d = std::min(d1, d2);
            if (d < 0.8) {
                b.Set(x, y, red);
            } else if (d < 1.8) {
                b.Set(x, y, white);
            }
        }
    Canvas c(b, nullptr);
    const int midX = kFlagWidth / 2, midY = kFlagHeight / 2;
    // White bars 6 wide first, then red bars 4 wide over them, leaving a white edge of 1 pixel on
    // each side.
    c.FillRect({midX - 3, 0, midX + 3, kFlagHeight}, white);
    c.FillRect({0, midY - 3, kFlagWidth, midY + 3}, white);
    c.FillRect({midX - 2, 0, midX + 2, kFlagHeight}, red);
    c.FillRect({0, midY - 2, kFlagWidth, midY + 2}, red);
    return b;
}

bool SameName(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Only a to z are upper-cased; any other character must match exactly.
        auto up = [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; };
        if (up(a[i]) != up(b[i])) return false;
    }
    return true;
}

}  // namespace

Picture MakeFlagPicture(std::u16string_view lang_name) {
    if (SameName(lang_name, u"RU")) return Picture(Tricolour(Rgb(255, 255, 255), Rgb(0, 57, 166), Rgb(213, 43, 30)));
    if (SameName(lang_name, u"DE")) return Picture(Tricolour(Rgb(0, 0, 0), Rgb(221, 0, 0), Rgb(255, 206, 0)));
    if (SameName(lang_name, u"EN")) return Picture(CrossesFlag());
    // Any other name gives an empty picture.
    return Picture();
}

}  // namespace brindle::controls::skins
