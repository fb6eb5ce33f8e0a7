#pragma once
// What the picture decoder learns from a picture's header before any
// decoder sees the bytes: the size (checked against the limits first) and
// what each format's decoding needs from its own header. Read by our own
// code for every format, so the limits hold whichever system decoder
// decodes the picture afterwards.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/expected.h"
#include "presentation/picture_decoder.h"

namespace brindle::picture {

// A GIF shows its first frame on the picture's canvas (the "logical
// screen"); the frame may cover part of it.
struct GifLayout {
    uint32_t left = 0;
    uint32_t top = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    bool interlaced = false;
    // The palette index drawn transparent, from the graphic control block
    // before the frame; -1 for none.
    int transparent = -1;
    // The canvas around the frame: transparent, or, when the picture names
    // a background colour other than its first, that colour, opaque.
    bool opaque_background = false;
    std::array<uint8_t, 3> background{};
};

// A Windows bitmap as its header describes it.
struct BitmapLayout {
    uint32_t header_size = 0;
    uint16_t bits = 0;              // 1, 4, 8, 16, 24 or 32 a pixel
    bool top_down = false;          // rows stored from the top (negative height)
    uint32_t pixel_offset = 0;      // where the rows start
    uint32_t palette_offset = 0;    // where the palette starts (1 to 8 bits a pixel)
    uint32_t palette_entries = 0;   // entries in the file
    uint32_t palette_entry_size = 4;  // 3 in the OS/2 header
    // Where each channel lies in a 16- or 32-bit pixel; alpha 0 for none.
    uint32_t red_mask = 0;
    uint32_t green_mask = 0;
    uint32_t blue_mask = 0;
    uint32_t alpha_mask = 0;
    // A 32-bit picture without channel masks keeps its fourth byte as
    // alpha, unless every pixel's is 0: then the picture is opaque.
    bool alpha_unless_all_zero = false;
};

struct Header {
    Kind kind = Kind::Other;
    uint32_t width = 0;
    uint32_t height = 0;
    // PNG: the most bytes the image data may inflate to (the rows the
    // header needs with their filter bytes, and a little room).
    uint64_t png_image_bytes = 0;
    GifLayout gif;
    BitmapLayout bitmap;
};

// The header of a picture whose kind was sniffed from its first bytes. The
// error is the reason alone; the caller names the format.
Expected<Header> read_png_header(std::span<const uint8_t> bytes);
Expected<Header> read_jpeg_header(std::span<const uint8_t> bytes);
Expected<Header> read_gif_header(std::span<const uint8_t> bytes);
Expected<Header> read_bitmap_header(std::span<const uint8_t> bytes);
// A GIF's header gives its canvas; the layout of its first frame is read
// from the blocks before it, within the size limits.
Status read_gif_layout(std::span<const uint8_t> bytes, Header& header);

// Checks of the bytes after the header that hold for every decoder, made
// within the size limits (messages are whole).
//  - JPEG: Huffman table segments whose counts add up to more than the 256
//    symbols a table holds;
//  - PNG: chunks that run past the end of the picture, and a first data
//    chunk that is empty.
bool jpeg_tables_sound(std::span<const uint8_t> bytes);
Status png_chunks_sound(std::span<const uint8_t> bytes);

// The first frame of a GIF placed on its canvas: `frame` holds the frame's
// pixels (R, G, B, A), and only those with an alpha above half are drawn;
// the rest of the canvas takes the layout's background.
std::vector<uint8_t> compose_gif_canvas(const Header& header, std::span<const uint8_t> frame);

}  // namespace brindle::picture
