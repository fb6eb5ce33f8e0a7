// The decoders of the Linux build: the distribution's libjpeg-turbo,
// libpng and giflib, which get its security updates, and our own reader of
// uncompressed bitmaps.

#include "presentation/picture_pixels.h"

namespace brindle::picture {

Status check_image_data(const Header& header, std::span<const uint8_t> bytes) {
    if (header.kind == Kind::Png) return png_inflates_within(bytes, header.png_image_bytes);
    return {};
}

Expected<std::vector<uint8_t>> decode_pixels(const Header& header, std::span<const uint8_t> bytes) {
    switch (header.kind) {
        case Kind::Jpeg: return decode_jpeg(header, bytes);
        case Kind::Png: return decode_png(header, bytes);
        case Kind::Gif: return decode_gif(header, bytes);
        case Kind::Bitmap: return decode_bitmap(header, bytes);
        case Kind::Other: break;
    }
    return make_error("the bytes are no PNG, JPEG, GIF or bitmap picture");
}

}  // namespace brindle::picture
