#include "presentation/picture_decoder.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

// The decoder library is third-party code: its own warnings are not ours.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wtype-limits"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#endif
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_GIF
#define STBI_ONLY_BMP
// A backstop only: picture_info refuses anything above kMaxSide with its
// own message before the decoder runs.
#define STBI_MAX_DIMENSIONS (1 << 15)
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace brindle {

namespace {

picture::Kind sniff(std::span<const uint8_t> bytes) {
    auto starts = [&](std::string_view magic) {
        return bytes.size() >= magic.size() && std::memcmp(bytes.data(), magic.data(), magic.size()) == 0;
    };
    if (starts("\x89PNG\r\n\x1A\n")) return picture::Kind::Png;
    if (starts("\xFF\xD8")) return picture::Kind::Jpeg;
    if (starts("GIF87a") || starts("GIF89a")) return picture::Kind::Gif;
    if (starts("BM")) return picture::Kind::Bitmap;
    return picture::Kind::Other;
}

// The decoder trusts a JPEG's Huffman table segments: counts adding up to
// more than the 256 symbols a table holds make it write past the table.
// Every table segment is checked before the decoder sees the bytes.
// Segments are walked from marker to marker; the entropy-coded data after a
// scan header is stepped over up to the next marker (0xFF followed by
// anything but 0x00 or a restart marker), since progressive pictures define
// further tables between their scans.
bool jpeg_tables_sound(std::span<const uint8_t> bytes) {
    size_t at = 2;  // after the start-of-image marker
    while (at + 1 < bytes.size()) {
        if (bytes[at] != 0xFF) {
            ++at;  // entropy-coded data
            continue;
        }
        const uint8_t marker = bytes[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x00 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            at += 2;  // a stuffed byte, a restart marker, TEM: no length
            continue;
        }
        if (marker == 0xD9) return true;  // end of image
        if (at + 4 > bytes.size()) return true;  // cut short: the decoder refuses it
        const size_t length = (size_t{bytes[at + 2]} << 8) | bytes[at + 3];
        if (length < 2) return false;
        const size_t end = std::min(bytes.size(), at + 2 + length);
        if (marker == 0xC4) {
            // Huffman tables: per table a class/id byte, 16 counts, symbols.
            size_t p = at + 4;
            while (p < end) {
                if (p + 17 > end) return false;
                size_t symbols = 0;
                for (size_t i = 1; i <= 16; ++i) symbols += bytes[p + i];
                if (symbols > 256) return false;
                p += 17 + symbols;
            }
        }
        at = end;
    }
    return true;
}

uint32_t big_endian_u32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// What the PNG decoder trusts, checked first:
//  - chunk lengths: the decoder grows its data buffer to a chunk's declared
//    length before it finds the bytes missing, so a few hundred bytes could
//    make it allocate gigabytes; every chunk must lie inside the picture;
//  - the first data chunk is not empty (the decoder would copy it to a
//    buffer it has not allocated yet, a copy to a null pointer);
//  - the image data inflates to no more than the rows the header needs:
//    the decoder's inflater grows without bound, so a small picture of
//    highly compressed data could fill memory. The data is inflated here
//    into a buffer of that size, which fails as soon as it is exceeded.
Status png_data_sound(std::span<const uint8_t> bytes) {
    std::vector<uint8_t> data;
    uint64_t rawBound = 0;
    size_t at = 8;  // after the signature
    while (at + 8 <= bytes.size()) {
        const uint32_t length = big_endian_u32(&bytes[at]);
        const uint8_t* type = &bytes[at + 4];
        // The decoder reads a chunk from its length and type alone, so an
        // empty data chunk counts even when its check value is cut off.
        if (std::memcmp(type, "IDAT", 4) == 0 && length == 0 && data.empty()) {
            return make_error("PNG picture starts its image data with an empty chunk");
        }
        if (at + 12 > bytes.size()) break;
        if (length > bytes.size() - at - 12) return make_error("PNG chunk runs past the end of the picture");
        const uint8_t* body = &bytes[at + 8];
        if (std::memcmp(type, "IHDR", 4) == 0 && length >= 13) {
            const uint64_t width = big_endian_u32(body);
            const uint64_t height = big_endian_u32(body + 4);
            const uint64_t depth = body[8];
            uint64_t channels = 1;
            switch (body[9]) {
                case 2: channels = 3; break;
                case 4: channels = 2; break;
                case 6: channels = 4; break;
                default: break;
            }
            // Rows with their filter byte; interlaced pictures have up to
            // 2 rows per picture row over their passes, each rounded up.
            rawBound = ((width * channels * depth + 7) / 8) * height + 4 * height + 64;
        }
        if (std::memcmp(type, "IDAT", 4) == 0) data.insert(data.end(), body, body + length);
        if (std::memcmp(type, "IEND", 4) == 0) break;
        at += size_t{12} + length;
    }
    // Without a header or data the decoder refuses the picture itself.
    if (data.empty() || rawBound == 0) return {};
    if (rawBound > static_cast<uint64_t>(INT_MAX) || data.size() > static_cast<size_t>(INT_MAX)) {
        return make_error("PNG picture is too large");
    }
    std::vector<char> raw(static_cast<size_t>(rawBound));
    const int inflated = stbi_zlib_decode_buffer(raw.data(), static_cast<int>(raw.size()),
                                                 reinterpret_cast<const char*>(data.data()),
                                                 static_cast<int>(data.size()));
    if (inflated < 0) return make_error("PNG image data is damaged or larger than its picture");
    return {};
}

struct StbFree {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

}  // namespace

std::string_view picture_kind_name(picture::Kind kind) {
    switch (kind) {
        case picture::Kind::Png: return "PNG";
        case picture::Kind::Jpeg: return "JPEG";
        case picture::Kind::Gif: return "GIF";
        case picture::Kind::Bitmap: return "bitmap";
        case picture::Kind::Other: return "unknown";
    }
    return "unknown";
}

Expected<PictureInfo> picture_info(std::span<const uint8_t> bytes) {
    PictureInfo info;
    info.kind = sniff(bytes);
    if (info.kind == picture::Kind::Other) return make_error("the bytes are no PNG, JPEG, GIF or bitmap picture");
    if (bytes.size() > static_cast<size_t>(INT_MAX)) return make_error("the picture is larger than 2 GiB");
    if (info.kind == picture::Kind::Jpeg && !jpeg_tables_sound(bytes)) {
        return make_error("JPEG picture has a damaged Huffman table");
    }
    int width = 0;
    int height = 0;
    int components = 0;
    if (stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &components) == 0) {
        return make_error(std::string(picture_kind_name(info.kind)) + " picture header cannot be read (" +
                          stbi_failure_reason() + ")");
    }
    if (width <= 0 || height <= 0) return make_error("the picture has no pixels");
    info.width = static_cast<uint32_t>(width);
    info.height = static_cast<uint32_t>(height);
    const std::string size = std::to_string(info.width) + " x " + std::to_string(info.height);
    if (info.width > picture::kMaxSide || info.height > picture::kMaxSide) {
        return make_error("the picture claims " + size + " pixels; at most " + std::to_string(picture::kMaxSide) +
                          " on a side are shown");
    }
    if (uint64_t{info.width} * info.height * 4 > picture::kMaxPixelBytes) {
        return make_error("the picture claims " + size + " pixels, more than " +
                          std::to_string(picture::kMaxPixelBytes >> 20) + " MiB once decoded");
    }
    // Only within the size limits: the check inflates into a buffer of the
    // picture's size.
    if (info.kind == picture::Kind::Png) BRINDLE_CHECK(png_data_sound(bytes));
    return info;
}

Expected<DecodedPicture> decode_picture(std::span<const uint8_t> bytes) {
    BRINDLE_TRY(const PictureInfo info, picture_info(bytes));
    int width = 0;
    int height = 0;
    int components = 0;
    std::unique_ptr<stbi_uc, StbFree> pixels(
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &components, 4));
    if (pixels == nullptr) {
        return make_error(std::string(picture_kind_name(info.kind)) + " picture cannot be decoded (" +
                          stbi_failure_reason() + ")");
    }
    // The header was read again by the decoder; trust only what fits the
    // checked size.
    if (static_cast<uint32_t>(width) != info.width || static_cast<uint32_t>(height) != info.height) {
        return make_error("the picture's size changed while it was decoded");
    }
    DecodedPicture out;
    out.width = info.width;
    out.height = info.height;
    const size_t count = size_t{out.width} * out.height * 4;
    out.rgba.assign(pixels.get(), pixels.get() + count);
    return out;
}

}  // namespace brindle
