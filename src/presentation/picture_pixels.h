#pragma once
// The decoders behind decode_picture, handed a picture whose header was
// read and checked against the limits: the system's own decoders (Linux:
// libjpeg-turbo, libpng, giflib and our bitmap reader; Windows: the Windows
// Imaging Component). Each returns the header's width x height pixels, R,
// G, B, A; errors are whole messages.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "base/expected.h"
#include "presentation/picture_header.h"

namespace brindle::picture {

// What the system's decoders need checked in the image data before they
// see it, beyond what every decoder is spared (picture_header.h).
Status check_image_data(const Header& header, std::span<const uint8_t> bytes);

Expected<std::vector<uint8_t>> decode_pixels(const Header& header, std::span<const uint8_t> bytes);

// "<format> picture cannot be decoded (<reason>)".
inline Error decode_failure(Kind kind, std::string_view reason) {
    return make_error(std::string(picture_kind_name(kind)) + " picture cannot be decoded (" + std::string(reason) +
                      ")");
}
// A decoder that read another size from the header than ours.
inline Error size_changed() { return make_error("the picture's size changed while it was decoded"); }

#if !defined(_WIN32)
Expected<std::vector<uint8_t>> decode_jpeg(const Header& header, std::span<const uint8_t> bytes);
Expected<std::vector<uint8_t>> decode_png(const Header& header, std::span<const uint8_t> bytes);
Expected<std::vector<uint8_t>> decode_gif(const Header& header, std::span<const uint8_t> bytes);
// Uncompressed bitmaps, read by our own code: rows the picture lacks read
// as zero bytes, palette indices past the palette as black.
std::vector<uint8_t> decode_bitmap(const Header& header, std::span<const uint8_t> bytes);
// Whether a PNG's image data inflates to no more than `most` bytes.
Status png_inflates_within(std::span<const uint8_t> bytes, uint64_t most);
#endif

}  // namespace brindle::picture
