#pragma once
// A picture as the skinned controls hold it: its pixels and, for pictures
// without an alpha channel of their own, a colour that may stand for
// transparency. Copying a Picture copies its pixels: a control that is
// given a picture keeps its own.

#include <cstdint>
#include <optional>
#include <span>

#include "base/expected.h"
#include "gui/bitmap.h"

namespace brindle::gui {

class Picture {
public:
    Picture() = default;
    explicit Picture(Bitmap bitmap) : bitmap_(std::move(bitmap)) {}

    // Decodes PNG, JPEG, GIF (first frame) or BMP bytes. A damaged picture,
    // or one larger than Bitmap::kMaxSide on a side, is refused before
    // anything large is allocated.
    static Expected<Picture> Decode(std::span<const uint8_t> bytes);

    bool Empty() const { return bitmap_.Empty(); }
    int Width() const { return bitmap_.Width(); }
    int Height() const { return bitmap_.Height(); }
    const Bitmap& Pixels() const { return bitmap_; }
    Bitmap& Pixels() { return bitmap_; }

    // Colour-key transparency: while on, pixels of the transparent colour
    // are not drawn. Without a colour of its own the picture uses its
    // bottom-left pixel, as the platform's bitmaps do.
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool value) { transparent_ = value; }
    void SetTransparentColor(TColor color) { key_ = color; }
    // The colour key in force, if any.
    std::optional<Pixel> ColorKey() const;
    // PNG and GIF pictures carry their transparency in their pixels: for
    // them the Transparent flag picks no colour. Decode sets it by kind.
    bool OwnTransparency() const { return ownTransparency_; }
    void SetOwnTransparency(bool value) { ownTransparency_ = value; }

    friend bool operator==(const Picture&, const Picture&) = default;

private:
    Bitmap bitmap_;
    bool transparent_ = false;
    std::optional<TColor> key_;
    bool ownTransparency_ = false;
};

}  // namespace brindle::gui
