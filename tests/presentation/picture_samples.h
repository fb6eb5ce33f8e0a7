#pragma once
// Small pictures of every kind the decoder reads, for the table of formats.
// Each shows 16 x 16 pixels in four quarters (unless its name says
// otherwise): red (230, 40, 40) top left, green (40, 200, 60) top right,
// blue (40, 60, 220) bottom left, near white (240, 240, 240) bottom right.
// The JPEG, PNG and GIF samples were written by libjpeg-turbo, libpng and
// giflib and are kept as bytes, so the Windows build tests the same files;
// bitmaps are written here.

#include <cstdint>
#include <span>
#include <vector>

namespace brindle::picture_samples {

struct Colour {
    uint8_t r, g, b, a;
};
inline constexpr Colour kRed{230, 40, 40, 255};
inline constexpr Colour kGreen{40, 200, 60, 255};
inline constexpr Colour kBlue{40, 60, 220, 255};
inline constexpr Colour kWhite{240, 240, 240, 255};

// Baseline (colour halved across and down), progressive, grey (the four
// quarters 40, 100, 160, 220) and Adobe CMYK JPEGs.
std::span<const uint8_t> jpeg_baseline();
std::span<const uint8_t> jpeg_progressive();
std::span<const uint8_t> jpeg_grey();
std::span<const uint8_t> jpeg_cmyk();
// 8-bit palette whose red is transparent and green half transparent.
std::span<const uint8_t> png_palette_transparency();
// 16 bits a sample with alpha, interlaced; the alpha samples' high bytes
// are 255, 23, 47 and 71.
std::span<const uint8_t> png_interlaced_16();
// 2-bit grey, the quarters 0 to 3 (0, 85, 170, 255), grey 1 transparent.
std::span<const uint8_t> png_grey_key();
// The blue quarter's palette index is the transparent one.
std::span<const uint8_t> gif_transparent();
// 13 x 7, interlaced: the quarters split at x 6 and y 3.
std::span<const uint8_t> gif_interlaced_odd();
// An 8 x 8 frame at (4, 2) of the quarters on a 16 x 16 canvas whose
// background is colour 3 (near white); green (index 1) is transparent.
std::span<const uint8_t> gif_frame_part();
// Two frames: the quarters, then all near white.
std::span<const uint8_t> gif_animated();

// A Windows bitmap of the quarters (width x height; the colours split at
// half of each).
struct BitmapSpec {
    int width = 16;
    int height = 16;
    int bits = 24;            // 1, 4 and 8 use a palette of the four colours
    int header_size = 40;     // 12, 40, 56, 108 or 124
    int compression = 0;      // 0: none, 3: channel masks (16: 565, 32: BGRA with alpha)
    bool top_down = false;
    uint8_t alpha = 0;        // the fourth byte of each 32-bit pixel
};
std::vector<uint8_t> bitmap(const BitmapSpec& spec);

}  // namespace brindle::picture_samples
