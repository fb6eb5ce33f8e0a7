#include "gui/picture.h"

// The one place the toolkit meets the picture decoder.
#include "presentation/picture_decoder.h"

namespace brindle::gui {

Expected<Picture> Picture::Decode(std::span<const uint8_t> bytes) {
    // picture_info (called by decode_picture) refuses sizes above the
    // limit from the header alone; the decoded size is checked again here.
    BRINDLE_TRY(DecodedPicture decoded, decode_picture(bytes));
    if (decoded.width == 0 || decoded.height == 0 || decoded.width > Bitmap::kMaxSide ||
        decoded.height > Bitmap::kMaxSide ||
        decoded.rgba.size() != static_cast<size_t>(decoded.width) * decoded.height * 4)
        return make_error("the picture has no usable size");
    Picture picture(Bitmap::FromStraightRgba(static_cast<int>(decoded.width), static_cast<int>(decoded.height),
                                             decoded.rgba.data()));
    picture.SetOwnTransparency(decoded.kind == picture::Kind::Png || decoded.kind == picture::Kind::Gif);
    return picture;
}

std::optional<Pixel> Picture::ColorKey() const {
    if (!transparent_ || ownTransparency_ || bitmap_.Empty()) return std::nullopt;
    if (key_) return FromTColor(*key_);
    return bitmap_.At(0, bitmap_.Height() - 1);
}

}  // namespace brindle::gui
