/*
 * Holds a row-major buffer of premultiplied pixels whose sides are capped at kMaxSide. Create
 * returns an error for an out-of-range size, while the constructor clamps it. Resize keeps the
 * overlapping top-left block. The two RGBA conversions move between premultiplied storage and
 * straight bytes.
 */
#include "gui/bitmap.h"

#include <algorithm>
#include <string>

namespace brindle::gui {

Bitmap::Bitmap(int width, int height, Pixel fill)
    : width_(std::clamp(width, 0, kMaxSide)), height_(std::clamp(height, 0, kMaxSide)) {
    // A zero side makes both sides zero, so a 0 x 5 request becomes an empty 0 x 0 bitmap with no
    // pixels.
    if (width_ == 0 || height_ == 0) width_ = height_ = 0;
    pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), fill);
}

Expected<Bitmap> Bitmap::Create(int width, int height, Pixel fill) {
    if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide)
        return make_error("a bitmap of " + std::to_string(width) + " x " + std::to_string(height) +
                          " pixels is larger than " + std::to_string(kMaxSide) + " on a side");
    return Bitmap(width, height, fill);
}

void Bitmap::Fill(Pixel p) { std::fill(pixels_.begin(), pixels_.end(), p); }

void Bitmap::Resize(int width, int height) {
    if (width == width_ && height == height_) return;
    Bitmap next(width, height);
    const int w = std::min(width_, next.width_);
    const int h = std::min(height_, next.height_);
    // Only the overlap of the old and new sizes is copied, row by row; the rest of next stays
    // zero.
    for (int y = 0; y < h; ++y) std::copy(Row(y), Row(y) + w, next.Row(y));
    *this = std::move(next);
}

std::vector<uint8_t> Bitmap::ToStraightRgba() const {
    std::vector<uint8_t> out(pixels_.size() * 4);
    for (size_t i = 0; i < pixels_.size(); ++i) {
        const Pixel p = pixels_[i];
        const uint32_t a = PixelA(p);
        // Undoes premultiplication with rounding: channel 64 at alpha 128 gives (16320 + 64) / 128
        // = 128. Fully transparent pixels become zero, and results are capped at 255.
        auto un = [a](uint32_t c) { return a == 0 ? uint8_t{0} : static_cast<uint8_t>(std::min<uint32_t>(255, (c * 255 + a / 2) / a)); };
        out[i * 4] = un(PixelR(p));
        out[i * 4 + 1] = un(PixelG(p));
        out[i * 4 + 2] = un(PixelB(p));
        out[i * 4 + 3] = static_cast<uint8_t>(a);
    }
    return out;
}

Bitmap Bitmap::FromStraightRgba(int width, int height, const uint8_t* rgba) {
    Bitmap b(width, height);
    for (size_t i = 0; i < b.pixels_.size(); ++i)
        b.pixels_[i] = Premultiply(rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2], rgba[i * 4 + 3]);
    return b;
}

}  // namespace brindle::gui
