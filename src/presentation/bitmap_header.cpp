// The Windows bitmap header: the file header, one of the five info headers
// (OS/2's of 12 bytes, Windows' of 40, 56, 108 and 124), the channel masks
// and where the palette and the rows lie.

#include "base/bytes.h"
#include "presentation/picture_header.h"

namespace brindle::picture {

namespace {

// Offsets count from the start of the file, and the 14-byte file header comes before the info
// header, so the info header ends at 14 plus its size.
constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kRgb = 0;
constexpr uint32_t kRunLength8 = 1;
constexpr uint32_t kRunLength4 = 2;
constexpr uint32_t kBitFields = 3;

}  // namespace

Expected<Header> read_bitmap_header(std::span<const uint8_t> bytes) {
    ByteReader in(bytes);
    // The signature, file size and reserved fields take 10 bytes, which leaves the reader at the
    // pixel offset.
    BRINDLE_CHECK(in.skip(10, "file header"));
    Header header;
    header.kind = Kind::Bitmap;
    BitmapLayout& layout = header.bitmap;
    BRINDLE_TRY(layout.pixel_offset, in.u32("pixel offset"));
    BRINDLE_TRY(layout.header_size, in.u32("header size"));
    const uint32_t size = layout.header_size;
    if (size != 12 && size != 40 && size != 56 && size != 108 && size != 124) {
        return make_error("unknown header size " + std::to_string(size));
    }
    uint32_t compression = kRgb;
    uint32_t palette_used = 0;
    // The 12-byte header stores unsigned 16-bit sizes and has no compression field, so
    // `compression` stays kRgb and `palette_used` stays 0.
    if (size == 12) {
        BRINDLE_TRY(header.width, in.u16("width"));
        BRINDLE_TRY(header.height, in.u16("height"));
    } else {
        BRINDLE_TRY(const int32_t width, in.i32("width"));
        BRINDLE_TRY(const int32_t height, in.i32("height"));
        if (width < 0) return make_error("negative width");
        header.width = static_cast<uint32_t>(width);
        // A negative height stores the rows from the top.
        layout.top_down = height < 0;
        // The negation is done unsigned. A height of -100 gives 0u - 0xFFFFFF9C = 100, and
        // INT32_MIN gives 2147483648 without signed overflow.
        header.height = layout.top_down ? 0u - static_cast<uint32_t>(height) : static_cast<uint32_t>(height);
    }
    BRINDLE_TRY(const uint16_t planes, in.u16("planes"));
    if (planes != 1) return make_error(std::to_string(planes) + " planes");
    BRINDLE_TRY(layout.bits, in.u16("bits a pixel"));
    const uint16_t bits = layout.bits;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        return make_error(std::to_string(bits) + " bits a pixel");
    }
    if (size != 12) {
        BRINDLE_TRY(compression, in.u32("compression"));
        if (compression == kRunLength8 || compression == kRunLength4) {
            return make_error("run-length coded bitmaps are not read");
        }
        if (compression != kRgb && compression != kBitFields) return make_error("unknown compression");
        if (compression == kBitFields && bits != 16 && bits != 32) {
            return make_error("channel masks with " + std::to_string(bits) + " bits a pixel");
        }
        BRINDLE_CHECK(in.skip(12, "image size and resolution"));
        BRINDLE_TRY(palette_used, in.u32("colours used"));
        BRINDLE_CHECK(in.skip(4, "important colours"));
    }
    // The masks: in the header from its 56-byte form on, after the 40-byte
    // header when the compression says so.
    uint32_t masks_end = kFileHeaderSize + size;
    // From 56 bytes on, the masks lie inside the header and masks_end stays at 14 plus its size. A
    // 40-byte header with bit fields has three masks after it, so the masks end at 14 + 40 + 12 =
    // 66.
    if (size >= 56) {
        BRINDLE_TRY(layout.red_mask, in.u32("red mask"));
        BRINDLE_TRY(layout.green_mask, in.u32("green mask"));
        BRINDLE_TRY(layout.blue_mask, in.u32("blue mask"));
        BRINDLE_TRY(layout.alpha_mask, in.u32("alpha mask"));
    } else if (compression == kBitFields) {
        BRINDLE_TRY(layout.red_mask, in.u32("red mask"));
        BRINDLE_TRY(layout.green_mask, in.u32("green mask"));
        BRINDLE_TRY(layout.blue_mask, in.u32("blue mask"));
        masks_end += 12;
    }
    // Explicit masks are checked. Without bit fields, 16 and 32 bits get fixed masks that replace
    // any read from the header: 5-5-5 for 16 bits, and 8-8-8-8 for 32 bits with the top byte as
    // alpha only when some pixel sets it.
    if (compression == kBitFields) {
        if (layout.red_mask == 0 || layout.green_mask == 0 || layout.blue_mask == 0) {
            return make_error("a colour channel has no mask");
        }
        if (layout.red_mask == layout.green_mask && layout.green_mask == layout.blue_mask) {
            return make_error("the colour channels share one mask");
        }
    } else if (bits == 16) {
        layout.red_mask = 0x7C00;
        layout.green_mask = 0x03E0;
        layout.blue_mask = 0x001F;
        layout.alpha_mask = 0;
    } else if (bits == 32) {
        layout.red_mask = 0x00FF0000;
        layout.green_mask = 0x0000FF00;
        layout.blue_mask = 0x000000FF;
        layout.alpha_mask = 0xFF000000;
        layout.alpha_unless_all_zero = true;
    }
    // The rows may not begin before the header and masks end. This also keeps the subtraction for
    // the palette room from wrapping.
    if (layout.pixel_offset < masks_end) return make_error("the rows start inside the header");
    if (bits <= 8) {
        // The palette fills the room before the rows, at most as many
        // entries as the header says are used (all of them when it says 0).
        layout.palette_offset = masks_end;
        layout.palette_entry_size = size == 12 ? 3 : 4;
        // For example, 8 bits, a 40-byte header and a pixel offset of 1078 give masks_end 54, room
        // (1078 - 54) / 4 = 256 and most 256; with 16 colours used there are 16 entries.
        const uint32_t room = (layout.pixel_offset - masks_end) / layout.palette_entry_size;
        const uint32_t most = uint32_t{1} << bits;
        const uint32_t wanted = palette_used != 0 && palette_used < most ? palette_used : most;
        layout.palette_entries = room < wanted ? room : wanted;
        if (layout.palette_entries == 0) return make_error("the picture has no palette");
    }
    return header;
}

}  // namespace brindle::picture
