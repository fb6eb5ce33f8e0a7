// The pixels of an uncompressed Windows bitmap (1 to 32 bits a pixel,
// palette or channel masks), read row by row from its header's layout.

#include "presentation/picture_pixels.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace brindle::picture {

namespace {

// One channel of a 16- or 32-bit pixel, scaled from its mask's range to
// 0..255.
struct Channel {
    explicit Channel(uint32_t mask)
        : mask(mask), shift(mask == 0 ? 0 : std::countr_zero(mask)), range(mask == 0 ? 0 : mask >> shift) {}
    uint8_t operator()(uint32_t pixel) const {
        const uint64_t value = (pixel & mask) >> shift;
        return static_cast<uint8_t>((value * 255 + range / 2) / range);
    }
    uint32_t mask;
    int shift;
    uint64_t range;
};

}  // namespace

std::vector<uint8_t> decode_bitmap(const Header& header, std::span<const uint8_t> bytes) {
    const BitmapLayout& layout = header.bitmap;
    const size_t width = header.width;
    const size_t height = header.height;
    const size_t bits = layout.bits;
    const size_t stride = (width * bits + 31) / 32 * 4;
    std::vector<uint8_t> out(width * height * 4);

    std::array<std::array<uint8_t, 4>, 256> palette{};
    for (auto& entry : palette) entry = {0, 0, 0, 0xFF};  // indices past the palette are black
    for (size_t i = 0; i < layout.palette_entries; ++i) {
        const size_t at = layout.palette_offset + i * layout.palette_entry_size;
        if (at + 3 > bytes.size()) break;
        palette[i] = {bytes[at + 2], bytes[at + 1], bytes[at], 0xFF};
    }
    const Channel red(layout.red_mask);
    const Channel green(layout.green_mask);
    const Channel blue(layout.blue_mask);
    const Channel alpha(layout.alpha_mask);

    // Rows the picture lacks at its end read as zero bytes.
    std::vector<uint8_t> row(stride);
    uint8_t alphas = 0;
    for (size_t r = 0; r < height; ++r) {
        const uint64_t start = layout.pixel_offset + uint64_t{r} * stride;
        std::fill(row.begin(), row.end(), 0);
        if (start < bytes.size()) {
            std::memcpy(row.data(), &bytes[start], std::min<uint64_t>(stride, bytes.size() - start));
        }
        const size_t y = layout.top_down ? r : height - 1 - r;
        uint8_t* to = &out[y * width * 4];
        for (size_t x = 0; x < width; ++x, to += 4) {
            if (bits <= 8) {
                const size_t bit = x * bits;
                const uint8_t index = static_cast<uint8_t>((row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1));
                std::memcpy(to, palette[index].data(), 4);
            } else if (bits == 24) {
                const uint8_t* from = &row[x * 3];
                to[0] = from[2];
                to[1] = from[1];
                to[2] = from[0];
                to[3] = 0xFF;
            } else {
                uint32_t pixel = 0;
                for (size_t i = 0; i < bits / 8; ++i) pixel |= uint32_t{row[x * bits / 8 + i]} << (8 * i);
                to[0] = red(pixel);
                to[1] = green(pixel);
                to[2] = blue(pixel);
                to[3] = layout.alpha_mask != 0 ? alpha(pixel) : 0xFF;
                alphas |= to[3];
            }
        }
    }
    // A fourth byte that is 0 everywhere is no alpha channel but padding.
    if (layout.alpha_unless_all_zero && alphas == 0) {
        for (size_t i = 3; i < out.size(); i += 4) out[i] = 0xFF;
    }
    return out;
}

}  // namespace brindle::picture
