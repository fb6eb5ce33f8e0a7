/*
 * Draws into a target bitmap through a current state of origin and absolute clip rectangle; Save
 * and Restore push and pop that state on a stack. Shape and picture calls offset their coordinates
 * by the origin, intersect them with the clip and blend premultiplied pixels source-over. Every
 * picture call funnels through Blit, and coverage masks go through BlendMask. Text calls are
 * forwarded to the typeface together with this canvas.
 */
#include "gui/canvas.h"

#include <algorithm>
#include <cstdlib>

#include "gui/typeface.h"

namespace brindle::gui {

Canvas::Canvas(Bitmap& target, Typeface* typeface) : target_(target), typeface_(typeface) {
    state_.clip = target.Bounds();
}

void Canvas::Save() { saved_.push_back(state_); }

void Canvas::Restore() {
    // A Restore without a matching Save leaves the state as it is.
    if (saved_.empty()) return;
    state_ = saved_.back();
    saved_.pop_back();
}

void Canvas::Translate(int dx, int dy) {
    state_.origin.x += dx;
    state_.origin.y += dy;
}

// The clip is stored in absolute coordinates, so the new rectangle is moved by the origin first;
// intersecting means a clip can only shrink until Restore.
void Canvas::ClipTo(Rect r) { state_.clip = state_.clip.Intersect(r.Offset(state_.origin.x, state_.origin.y)); }

Rect Canvas::ClipRect() const { return state_.clip.Offset(-state_.origin.x, -state_.origin.y); }

void Canvas::FillRect(Rect r, Pixel color) {
    const Rect a = r.Offset(state_.origin.x, state_.origin.y).Intersect(state_.clip);
    if (a.Empty()) return;
    // An opaque colour replaces pixels outright, because blending it would give the same result;
    // any other colour is blended pixel by pixel.
    const bool opaque = PixelA(color) == 255;
    for (int y = a.top; y < a.bottom; ++y) {
        Pixel* row = target_.Row(y);
        if (opaque) {
            std::fill(row + a.left, row + a.right, color);
        } else {
            for (int x = a.left; x < a.right; ++x) row[x] = BlendOver(row[x], color);
        }
    }
}

void Canvas::FillGradient(Rect r, Pixel from, Pixel to, bool vertical) {
    const int span = vertical ? r.Height() : r.Width();
    if (span <= 0) return;
    auto mix = [&](int i) {
        // t runs from 0 at the first step to 255 at the last: with span 5, i = 2 gives 2 * 255 / 4
        // = 127. A one-step span uses only `from`.
        const uint32_t t = span > 1 ? static_cast<uint32_t>(i * 255 / (span - 1)) : 0;
        return ScalePixel(from, 255 - t) + ScalePixel(to, t);
    };
    // The clip narrowed by ClipTo is undone when keep leaves scope.
    CanvasState keep(*this);
    ClipTo(r);
    for (int i = 0; i < span; ++i) {
        const Pixel c = mix(i);
        if (vertical) {
            FillRect({r.left, r.top + i, r.right, r.top + i + 1}, c);
        } else {
            FillRect({r.left + i, r.top, r.left + i + 1, r.bottom}, c);
        }
    }
}

void Canvas::FrameRect(Rect r, Pixel color, int pen) {
    if (r.Empty() || pen <= 0) return;
    // The pen is capped at half the rectangle's width and height, rounded up, so that opposite
    // bands fit inside r: a 5-wide rectangle allows at most 3.
    pen = std::min({pen, (r.Width() + 1) / 2, (r.Height() + 1) / 2});
    FillRect({r.left, r.top, r.right, r.top + pen}, color);
    FillRect({r.left, r.bottom - pen, r.right, r.bottom}, color);
    // The side bands start below the top band and end above the bottom one, so corner pixels are
    // not blended twice with a translucent colour.
    FillRect({r.left, r.top + pen, r.left + pen, r.bottom - pen}, color);
    FillRect({r.right - pen, r.top + pen, r.right, r.bottom - pen}, color);
}

void Canvas::Line(Point a, Point b, Pixel color) {
    // Bresenham; the end point is not drawn, as the platform's LineTo.
    int x = a.x, y = a.y;
    const int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
    const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    int err = dx + dy;
    // The loop stops on reaching b, so a == b draws nothing. Each pixel is moved by the origin and
    // tested against the clip on its own.
    while (x != b.x || y != b.y) {
        const Point p{x + state_.origin.x, y + state_.origin.y};
        if (state_.clip.Contains(p)) target_.Set(p.x, p.y, BlendOver(target_.At(p.x, p.y), color));
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void Canvas::Blit(const Bitmap& src, Rect s, Rect dest, uint8_t opacity, const Pixel* key) {
    if (src.Empty() || opacity == 0) return;
    s = s.Intersect(src.Bounds());
    if (s.Empty() || dest.Empty()) return;
    const Rect d = dest.Offset(state_.origin.x, state_.origin.y);
    const Rect a = d.Intersect(state_.clip);
    if (a.Empty()) return;
    const bool scaled = s.Width() != dest.Width() || s.Height() != dest.Height();
    // Source column for every destination column, computed once.
    std::vector<int> columns;
    if (scaled) {
        columns.resize(static_cast<size_t>(a.Width()));
        // Columns are mapped from the unclipped destination, so clipping does not shift the image.
        // Scaling a 10-wide source to 20, destination column 5 reads s.left + 5 * 10 / 20 = s.left
        // + 2. The 64-bit product keeps large sizes from overflowing.
        for (int x = a.left; x < a.right; ++x)
            columns[static_cast<size_t>(x - a.left)] =
                s.left + static_cast<int>(static_cast<int64_t>(x - d.left) * s.Width() / d.Width());
    }
    for (int y = a.top; y < a.bottom; ++y) {
        const int sy = scaled ? s.top + static_cast<int>(static_cast<int64_t>(y - d.top) * s.Height() / d.Height())
                              : s.top + (y - d.top);
        const Pixel* srow = src.Row(sy);
        Pixel* drow = target_.Row(y);
        for (int x = a.left; x < a.right; ++x) {
            const int sx = scaled ? columns[static_cast<size_t>(x - a.left)] : s.left + (x - d.left);
            Pixel p = srow[sx];
            // The colour key is compared with the stored pixel before opacity scales it; a
            // matching pixel leaves the destination untouched.
            if (key && p == *key) continue;
            if (opacity != 255) p = ScalePixel(p, opacity);
            drow[x] = BlendOver(drow[x], p);
        }
    }
}

void Canvas::Draw(const Picture& picture, int x, int y, uint8_t opacity) {
    DrawPart(picture, picture.Pixels().Bounds(), x, y, opacity);
}

void Canvas::DrawPart(const Picture& picture, Rect src, int x, int y, uint8_t opacity) {
    const auto key = picture.ColorKey();
    // The destination takes the size of `src`, so the part is drawn at its own size.
    Blit(picture.Pixels(), src, Rect::FromSize(x, y, src.Width(), src.Height()), opacity, key ? &*key : nullptr);
}

void Canvas::Stretch(const Picture& picture, Rect dest, uint8_t opacity) {
    StretchPart(picture, picture.Pixels().Bounds(), dest, opacity);
}

void Canvas::StretchPart(const Picture& picture, Rect src, Rect dest, uint8_t opacity) {
    const auto key = picture.ColorKey();
    Blit(picture.Pixels(), src, dest, opacity, key ? &*key : nullptr);
}

void Canvas::Tile(const Picture& picture, Rect dest) {
    if (picture.Empty() || dest.Empty()) return;
    CanvasState keep(*this);
    ClipTo(dest);
    // Tiles step by the picture's size from dest's top-left corner. The clip set above cuts the
    // last row and column of tiles at dest's edges.
    for (int y = dest.top; y < dest.bottom; y += picture.Height())
        for (int x = dest.left; x < dest.right; x += picture.Width()) Draw(picture, x, y);
}

void Canvas::DrawBitmap(const Bitmap& bitmap, int x, int y, uint8_t opacity) {
    Blit(bitmap, bitmap.Bounds(), Rect::FromSize(x, y, bitmap.Width(), bitmap.Height()), opacity, nullptr);
}

void Canvas::BlendMask(int x, int y, int w, int h, const uint8_t* mask, int stride, Pixel color) {
    const Rect d = Rect::FromSize(x + state_.origin.x, y + state_.origin.y, w, h);
    const Rect a = d.Intersect(state_.clip);
    if (a.Empty()) return;
    for (int py = a.top; py < a.bottom; ++py) {
        // The mask is indexed from the unclipped rectangle's corner, with `stride` bytes per row,
        // so clipping skips mask bytes rather than shifting them. Zero coverage leaves a pixel
        // alone.
        const uint8_t* mrow = mask + static_cast<ptrdiff_t>(py - d.top) * stride;
        Pixel* drow = target_.Row(py);
        for (int px = a.left; px < a.right; ++px) {
            const uint8_t m = mrow[px - d.left];
            if (m) drow[px] = BlendOver(drow[px], ScalePixel(color, m));
        }
    }
}

int Canvas::TextWidth(const Font& font, std::u16string_view text) {
    // Without a typeface, both measurements are zero and TextOut draws nothing.
    return typeface_ ? typeface_->TextWidth(font, text) : 0;
}

int Canvas::TextHeight(const Font& font) { return typeface_ ? typeface_->TextHeight(font) : 0; }

void Canvas::TextOut(const Font& font, int x, int y, std::u16string_view text, uint8_t alpha) {
    if (typeface_) typeface_->Draw(*this, font, x, y, text, font.Color, alpha);
}

}  // namespace brindle::gui
