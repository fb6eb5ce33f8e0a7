#pragma once
// An RGBA pixel buffer (premultiplied pixels, see color.h). Sizes are
// checked against the picture limits before anything is allocated.

#include <cstdint>
#include <vector>

#include "base/expected.h"
#include "gui/color.h"
#include "gui/geometry.h"

namespace brindle::gui {

class Bitmap {
public:
    // The largest side a bitmap may have; larger requests are refused.
    static constexpr int kMaxSide = 16384;

    Bitmap() = default;
    // A transparent bitmap; sizes are clamped to 0 … kMaxSide.
    Bitmap(int width, int height, Pixel fill = 0);
    static Expected<Bitmap> Create(int width, int height, Pixel fill = 0);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ <= 0 || height_ <= 0; }
    Rect Bounds() const { return {0, 0, width_, height_}; }

    Pixel At(int x, int y) const { return pixels_[Index(x, y)]; }
    void Set(int x, int y, Pixel p) { pixels_[Index(x, y)] = p; }
    Pixel* Row(int y) { return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_); }
    const Pixel* Row(int y) const { return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_); }
    const std::vector<Pixel>& Pixels() const { return pixels_; }

    void Fill(Pixel p);
    // Keeps the top-left part that still fits; new parts are transparent.
    void Resize(int width, int height);

    // Straight (not premultiplied) R, G, B, A bytes, row by row.
    std::vector<uint8_t> ToStraightRgba() const;
    // From straight R, G, B, A bytes; `rgba` holds width * height * 4 bytes.
    static Bitmap FromStraightRgba(int width, int height, const uint8_t* rgba);

    friend bool operator==(const Bitmap&, const Bitmap&) = default;

private:
    size_t Index(int x, int y) const {
        return static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
    }

    int width_ = 0;
    int height_ = 0;
    std::vector<Pixel> pixels_;
};

}  // namespace brindle::gui
