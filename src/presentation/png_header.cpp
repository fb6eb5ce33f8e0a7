// The PNG header chunk, and the walk over the chunks that every PNG decoder
// is spared.

#include <cstring>

#include "presentation/picture_header.h"

namespace brindle::picture {

namespace {

constexpr size_t kSignatureSize = 8;

uint32_t big_endian_u32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

bool depth_allowed(uint8_t colour_type, uint8_t depth) {
    switch (colour_type) {
        case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case 2:
        case 4:
        case 6: return depth == 8 || depth == 16;
        default: return false;
    }
}

}  // namespace

Expected<Header> read_png_header(std::span<const uint8_t> bytes) {
    // The header chunk comes first: length, type, 13 bytes, check value.
    if (bytes.size() < kSignatureSize + 8 + 13) return make_error("the header is cut short");
    const uint8_t* chunk = &bytes[kSignatureSize];
    if (std::memcmp(chunk + 4, "IHDR", 4) != 0) return make_error("the first chunk is no header");
    if (big_endian_u32(chunk) != 13) return make_error("the header chunk has the wrong length");
    const uint8_t* body = chunk + 8;
    const uint8_t depth = body[8];
    const uint8_t colour_type = body[9];
    if (!depth_allowed(colour_type, depth)) {
        return make_error("colour type " + std::to_string(colour_type) + " with " + std::to_string(depth) +
                          " bits a sample");
    }
    if (body[10] != 0 || body[11] != 0) return make_error("unknown compression or filter method");
    if (body[12] > 1) return make_error("unknown interlace method");

    Header header;
    header.kind = Kind::Png;
    header.width = big_endian_u32(body);
    header.height = big_endian_u32(body + 4);
    uint64_t channels = 1;
    switch (colour_type) {
        case 2: channels = 3; break;
        case 4: channels = 2; break;
        case 6: channels = 4; break;
        default: break;
    }
    // Rows with their filter byte; interlaced pictures have up to 2 rows per
    // picture row over their passes, each rounded up.
    const uint64_t width = header.width;
    const uint64_t height = header.height;
    header.png_image_bytes = ((width * channels * depth + 7) / 8) * height + 4 * height + 64;
    return header;
}

// PNG decoders read a chunk from its length and type and only then find
// the bytes missing; every chunk must lie inside the picture. An empty
// first data chunk is refused as the earlier decoder needed (it copied it
// to a buffer not yet allocated): pictures it refused stay refused.
Status png_chunks_sound(std::span<const uint8_t> bytes) {
    bool seen_data = false;
    size_t at = kSignatureSize;
    while (at + 8 <= bytes.size()) {
        const uint32_t length = big_endian_u32(&bytes[at]);
        const uint8_t* type = &bytes[at + 4];
        const bool data = std::memcmp(type, "IDAT", 4) == 0;
        // A decoder reads a chunk from its length and type alone, so an
        // empty data chunk counts even when its check value is cut off.
        if (data && length == 0 && !seen_data) {
            return make_error("PNG picture starts its image data with an empty chunk");
        }
        if (at + 12 > bytes.size()) break;
        if (length > bytes.size() - at - 12) return make_error("PNG chunk runs past the end of the picture");
        seen_data = seen_data || data;
        if (std::memcmp(type, "IEND", 4) == 0) break;
        at += size_t{12} + length;
    }
    return {};
}

}  // namespace brindle::picture
