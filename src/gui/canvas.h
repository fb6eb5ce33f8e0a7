#pragma once
// Drawing onto a bitmap. Coordinates are relative to an origin (the
// control being painted) and everything is clipped to the top of a stack
// of clipping rectangles; Save/Restore (or CanvasState) bracket a change
// of both. Pictures are blended source-over; a constant opacity can be
// applied on top of their own alpha.

#include <cstdint>
#include <string_view>
#include <vector>

#include "gui/bitmap.h"
#include "gui/color.h"
#include "gui/geometry.h"
#include "gui/picture.h"

namespace brindle::gui {

class Typeface;
struct Font;

class Canvas {
public:
    // `typeface` may be null for a canvas that draws no text.
    Canvas(Bitmap& target, Typeface* typeface);

    Bitmap& Target() { return target_; }
    Typeface* Face() { return typeface_; }

    // Origin and clipping.
    void Save();
    void Restore();
    // Moves the origin by (dx, dy).
    void Translate(int dx, int dy);
    // Narrows the clip to `r` (in current coordinates).
    void ClipTo(Rect r);
    // The clip in current coordinates.
    Rect ClipRect() const;
    Point Origin() const { return state_.origin; }

    // Shapes; `color` is premultiplied and blended.
    void FillRect(Rect r, Pixel color);
    // From `from` at the top (or left) to `to` at the bottom (or right).
    void FillGradient(Rect r, Pixel from, Pixel to, bool vertical = true);
    // The outline of r, `pen` pixels wide, inside r (right and bottom
    // exclusive, as the platform's Rectangle with a clear brush).
    void FrameRect(Rect r, Pixel color, int pen = 1);
    void Line(Point a, Point b, Pixel color);

    // Pictures. Colour keys of transparent pictures are honoured.
    void Draw(const Picture& picture, int x, int y, uint8_t opacity = 255);
    // The part `src` of the picture at (x, y).
    void DrawPart(const Picture& picture, Rect src, int x, int y, uint8_t opacity = 255);
    // The picture scaled into `dest` (nearest pixel).
    void Stretch(const Picture& picture, Rect dest, uint8_t opacity = 255);
    void StretchPart(const Picture& picture, Rect src, Rect dest, uint8_t opacity = 255);
    // The picture repeated from dest's top-left corner over dest.
    void Tile(const Picture& picture, Rect dest);
    // A plain bitmap (no colour key).
    void DrawBitmap(const Bitmap& bitmap, int x, int y, uint8_t opacity = 255);
    // An 8-bit coverage mask of w x h in `color` (used for glyphs).
    void BlendMask(int x, int y, int w, int h, const uint8_t* mask, int stride, Pixel color);

    // Text in the canvas's typeface.
    int TextWidth(const Font& font, std::u16string_view text);
    int TextHeight(const Font& font);
    void TextOut(const Font& font, int x, int y, std::u16string_view text, uint8_t alpha = 255);

private:
    struct State {
        Point origin;
        Rect clip;  // absolute
    };
    void Blit(const Bitmap& src, Rect src_rect, Rect dest, uint8_t opacity, const Pixel* key);

    Bitmap& target_;
    Typeface* typeface_;
    State state_;
    std::vector<State> saved_;
};

// Saves the canvas state for a scope.
class CanvasState {
public:
    explicit CanvasState(Canvas& canvas) : canvas_(canvas) { canvas_.Save(); }
    ~CanvasState() { canvas_.Restore(); }
    CanvasState(const CanvasState&) = delete;
    CanvasState& operator=(const CanvasState&) = delete;

private:
    Canvas& canvas_;
};

}  // namespace brindle::gui
