/*
 * Recognises a picture's format from its leading bytes and checks it before any decoder runs.
 * checked_header rejects, in order: unknown formats, oversized input, zero or oversized
 * dimensions, and damaged image data. picture_info stops after these checks and returns only size
 * and kind. decode_picture runs the same checks, decodes to RGBA, and keeps the pixels only when
 * their count matches the checked size.
 */
#include "presentation/picture_decoder.h"

#include <climits>
#include <cstring>

#include "presentation/picture_header.h"
#include "presentation/picture_pixels.h"

namespace brindle {

namespace {

// Input shorter than a signature never matches it, so empty bytes come out as Other.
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

Expected<picture::Header> read_header(picture::Kind kind, std::span<const uint8_t> bytes) {
    switch (kind) {
        case picture::Kind::Png: return picture::read_png_header(bytes);
        case picture::Kind::Jpeg: return picture::read_jpeg_header(bytes);
        case picture::Kind::Gif: return picture::read_gif_header(bytes);
        case picture::Kind::Bitmap: return picture::read_bitmap_header(bytes);
        case picture::Kind::Other: break;
    }
    return make_error("unknown format");
}

// The header read and checked against the limits, and the image data
// checked as far as the decoders need, before any decoder runs.
Error header_error(picture::Kind kind, const Error& reason) {
    // Prefixes the reader's reason with the kind, for example "GIF picture header cannot be read
    // (...)".
    return make_error(std::string(picture_kind_name(kind)) + " picture header cannot be read (" + reason.message + ")");
}

Expected<picture::Header> checked_header(std::span<const uint8_t> bytes) {
    const picture::Kind kind = sniff(bytes);
    if (kind == picture::Kind::Other) return make_error("the bytes are no PNG, JPEG, GIF or bitmap picture");
    if (bytes.size() > static_cast<size_t>(INT_MAX)) return make_error("the picture is larger than 2 GiB");
    if (kind == picture::Kind::Jpeg && !picture::jpeg_tables_sound(bytes)) {
        return make_error("JPEG picture has a damaged Huffman table");
    }
    auto header = read_header(kind, bytes);
    if (!header) return header_error(kind, header.error());
    // Zero width or height fails before the limits, so every later message describes a picture
    // that has pixels.
    if (header->width == 0 || header->height == 0) return make_error("the picture has no pixels");
    const std::string size = std::to_string(header->width) + " x " + std::to_string(header->height);
    if (header->width > picture::kMaxSide || header->height > picture::kMaxSide) {
        return make_error("the picture claims " + size + " pixels; at most " + std::to_string(picture::kMaxSide) +
                          " on a side are shown");
    }
    // Counts four bytes per decoded RGBA pixel. The 64-bit product keeps 65536 x 65536 x 4 = 2^34
    // from wrapping to a small value.
    if (uint64_t{header->width} * header->height * 4 > picture::kMaxPixelBytes) {
        return make_error("the picture claims " + size + " pixels, more than " +
                          std::to_string(picture::kMaxPixelBytes >> 20) + " MiB once decoded");
    }
    // Only within the size limits: the image data checks work in
    // proportion to the picture's size.
    if (kind == picture::Kind::Gif) {
        if (auto layout = picture::read_gif_layout(bytes, *header); !layout) return header_error(kind, layout.error());
    }
    if (kind == picture::Kind::Png) BRINDLE_CHECK(picture::png_chunks_sound(bytes));
    // Every kind passes the image data check; GIF layout and PNG chunks are checked first.
    BRINDLE_CHECK(picture::check_image_data(*header, bytes));
    return header;
}

}  // namespace

std::string_view picture_kind_name(picture::Kind kind) {
    switch (kind) {
        case picture::Kind::Png: return "PNG";
        case picture::Kind::Jpeg: return "JPEG";
        case picture::Kind::Gif: return "GIF";
        case picture::Kind::Bitmap: return "bitmap";
        case picture::Kind::Other: return "unknown";
    }
    // Reached only for a value outside the listed enumerators.
    return "unknown";
}

Expected<PictureInfo> picture_info(std::span<const uint8_t> bytes) {
    BRINDLE_TRY(const picture::Header header, checked_header(bytes));
    return PictureInfo{header.width, header.height, header.kind};
}

Expected<DecodedPicture> decode_picture(std::span<const uint8_t> bytes) {
    BRINDLE_TRY(const picture::Header header, checked_header(bytes));
    // Pixels are decoded only after the header passes every check. The result must hold width x
    // height x 4 bytes (24 for a checked 3 x 2 picture), or it is dropped.
    BRINDLE_TRY(std::vector<uint8_t> rgba, picture::decode_pixels(header, bytes));
    // Each decoder read the header again; trust only what fits the checked
    // size.
    if (rgba.size() != size_t{header.width} * header.height * 4) return picture::size_changed();
    DecodedPicture out;
    out.width = header.width;
    out.height = header.height;
    out.kind = header.kind;
    out.rgba = std::move(rgba);
    return out;
}

}  // namespace brindle
