// The GIF canvas and the layout of its first frame, read by walking the
// blocks up to the first image descriptor; and the canvas composed from the
// decoded frame.

#include <cassert>

#include "base/bytes.h"
#include "presentation/picture_header.h"

namespace brindle::picture {

namespace {

constexpr uint8_t kExtension = 0x21;
constexpr uint8_t kImage = 0x2C;
constexpr uint8_t kTrailer = 0x3B;
constexpr uint8_t kGraphicControl = 0xF9;

// The low three bits of the flags give a table of 2^(n+1) colours of 3 bytes each. Flags 0x87 give
// 3 << 8 = 768 bytes.
size_t colour_table_bytes(uint8_t flags) { return size_t{3} << ((flags & 7) + 1); }

}  // namespace

// Reads only the signature and canvas size. read_gif_layout checks the first frame against this
// width and height, so it must run on the header returned here.
Expected<Header> read_gif_header(std::span<const uint8_t> bytes) {
    ByteReader in(bytes);
    BRINDLE_CHECK(in.skip(6, "signature"));
    Header header;
    header.kind = Kind::Gif;
    BRINDLE_TRY(header.width, in.u16("canvas width"));
    BRINDLE_TRY(header.height, in.u16("canvas height"));
    return header;
}

Status read_gif_layout(std::span<const uint8_t> bytes, Header& header) {
    ByteReader in(bytes);
    // Steps over the 6-byte signature and the 4 bytes of canvas size that read_gif_header has
    // already read.
    BRINDLE_CHECK(in.skip(10, "canvas size"));
    BRINDLE_TRY(const uint8_t flags, in.u8("canvas flags"));
    BRINDLE_TRY(const uint8_t background, in.u8("background colour"));
    BRINDLE_CHECK(in.skip(1, "aspect ratio"));
    std::span<const uint8_t> global;
    if (flags & 0x80) {
        BRINDLE_TRY(global, in.bytes(colour_table_bytes(flags), "colour table"));
    }
    GifLayout& layout = header.gif;
    // The background is drawn only where the frame does not reach, and only
    // when the picture names one other than its first colour; a colour the
    // table lacks is black.
    if (background > 0) {
        layout.opaque_background = true;
        // Index 5 needs bytes 15 to 17, so the table must hold at least 18 bytes. Otherwise the
        // background colour is left as it was.
        if (size_t{background} * 3 + 3 <= global.size()) {
            for (size_t i = 0; i < 3; ++i) layout.background[i] = global[size_t{background} * 3 + i];
        }
    }
    while (true) {
        BRINDLE_TRY(const uint8_t block, in.u8("block"));
        // A trailer before any image descriptor means there is no frame to show.
        if (block == kTrailer) return make_error("the picture holds no image");
        if (block == kExtension) {
            BRINDLE_TRY(const uint8_t label, in.u8("extension"));
            // `first` limits the check to the first sub-block of each extension. Later sub-blocks
            // are read only to be stepped over.
            bool first = true;
            while (true) {
                BRINDLE_TRY(const uint8_t size, in.u8("extension block"));
                if (size == 0) break;
                BRINDLE_TRY(const auto data, in.bytes(size, "extension block"));
                // The graphic control block before the frame names its
                // transparent colour; the last such block counts.
                if (label == kGraphicControl && first && size == 4) {
                    // Bit 0 of the packed byte marks the fourth byte as the transparent index;
                    // without it, -1 means there is none.
                    layout.transparent = (data[0] & 1) ? data[3] : -1;
                }
                first = false;
            }
            continue;
        }
        if (block != kImage) return make_error("unknown block " + std::to_string(block));
        BRINDLE_TRY(layout.left, in.u16("frame left"));
        BRINDLE_TRY(layout.top, in.u16("frame top"));
        BRINDLE_TRY(layout.width, in.u16("frame width"));
        BRINDLE_TRY(layout.height, in.u16("frame height"));
        BRINDLE_TRY(const uint8_t frame_flags, in.u8("frame flags"));
        layout.interlaced = (frame_flags & 0x40) != 0;
        if (!(frame_flags & 0x80) && global.empty()) return make_error("the first frame has no colour table");
        // The frame must lie within the canvas, which lets compose_gif_canvas write the frame's
        // rows without bounds checks.
        if (layout.left + layout.width > header.width || layout.top + layout.height > header.height) {
            return make_error("the first frame lies outside the picture");
        }
        return {};
    }
}

std::vector<uint8_t> compose_gif_canvas(const Header& header, std::span<const uint8_t> frame) {
    const GifLayout& layout = header.gif;
    const size_t width = header.width;
    std::vector<uint8_t> canvas(width * header.height * 4, 0);
    if (layout.opaque_background) {
        for (size_t y = 0; y < header.height; ++y) {
            for (size_t x = 0; x < width; ++x) {
                // Pixels under the frame are skipped; they take the frame's pixel or stay all
                // zero.
                if (x >= layout.left && x < layout.left + layout.width && y >= layout.top &&
                    y < layout.top + layout.height) {
                    continue;
                }
                uint8_t* pixel = &canvas[(y * width + x) * 4];
                pixel[0] = layout.background[0];
                pixel[1] = layout.background[1];
                pixel[2] = layout.background[2];
                pixel[3] = 0xFF;
            }
        }
    }
    assert(frame.size() == size_t{layout.width} * layout.height * 4);
    if (frame.empty()) return canvas;  // a frame of no pixels
    for (size_t y = 0; y < layout.height; ++y) {
        const uint8_t* from = &frame[y * layout.width * 4];
        uint8_t* to = &canvas[((layout.top + y) * width + layout.left) * 4];
        for (size_t x = 0; x < layout.width; ++x, from += 4, to += 4) {
            // Only pixels with alpha above 0x80 replace the canvas. The transparent index and
            // indices past the table have alpha 0, so those canvas pixels stay all zero and the
            // background is not drawn under them.
            if (from[3] > 0x80) {
                to[0] = from[0];
                to[1] = from[1];
                to[2] = from[2];
                to[3] = from[3];
            }
        }
    }
    return canvas;
}

}  // namespace brindle::picture
