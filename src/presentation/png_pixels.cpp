// PNG pictures through the system's libpng, and the bound on their image
// data through zlib.
//
// libpng reports errors through a handler that must not return; ours
// jumps back to the setjmp in read_rows() with the message. Between that
// setjmp and any jump back lie only libpng's frames and plain data (no
// object with a destructor); the output and its row pointers are
// allocated by the caller beforehand. png_destroy_read_struct releases
// libpng's memory on both ways out.

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <png.h>
#include <zlib.h>

#include "presentation/picture_pixels.h"

namespace brindle::picture {

namespace {

// The most a chunk libpng keeps may ask for (a palette, a transparency
// table: bytes, not megabytes).
constexpr png_alloc_size_t kMaxChunkMemory = 1 << 20;

struct Failure {
    char message[200];
};

[[noreturn]] void on_error(png_structp png, png_const_charp message) {
    auto* failure = static_cast<Failure*>(png_get_error_ptr(png));
    std::snprintf(failure->message, sizeof failure->message, "%s", message);
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

struct Source {
    const uint8_t* data;
    size_t size;
    size_t at;
};

void on_read(png_structp png, png_bytep out, size_t count) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    if (count > source->size - source->at) png_error(png, "the picture is cut short");
    std::memcpy(out, source->data + source->at, count);
    source->at += count;
}

enum class Outcome { Decoded, Failed, SizeChanged };

// Plain data only from here on: see the top of the file. `rows` points at
// the header's height rows of width x 4 bytes.
Outcome read_rows(std::span<const uint8_t> bytes, uint32_t width, uint32_t height, png_bytepp rows,
                  Failure& failure) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, on_error, on_warning);
    if (png == nullptr) {
        std::snprintf(failure.message, sizeof failure.message, "out of memory");
        return Outcome::Failed;
    }
    png_infop info = png_create_info_struct(png);
    Source source{bytes.data(), bytes.size(), 0};
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Outcome::Failed;
    }
    if (info == nullptr) png_error(png, "out of memory");
    png_set_read_fn(png, &source, on_read);
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_set_chunk_malloc_max(png, kMaxChunkMemory);
    // Every chunk but the header, palette, transparency and image data is
    // stepped over unread (colour profiles, texts, compressed texts among
    // them): a picture shown as it is has no use for them, and their
    // readers and the memory they ask for are spared.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    // Check values are not checked, as the earlier decoder did not: a
    // picture shown before is shown still.
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    png_read_info(png, info);
    if (png_get_image_width(png, info) != width || png_get_image_height(png, info) != height) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Outcome::SizeChanged;
    }
    // Everything to 8-bit R, G, B, A: palettes and grey expanded, the
    // transparency chunk made alpha, 16-bit samples cut to their high byte.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    (void)png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t{width} * 4) png_error(png, "unexpected row layout");
    png_read_image(png, rows);
    // What follows the image data is not read.
    png_destroy_read_struct(&png, &info, nullptr);
    return Outcome::Decoded;
}

uint32_t big_endian_u32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

}  // namespace

Expected<std::vector<uint8_t>> decode_png(const Header& header, std::span<const uint8_t> bytes) {
    const size_t stride = size_t{header.width} * 4;
    std::vector<uint8_t> out(stride * header.height);
    std::vector<png_bytep> rows(header.height);
    for (size_t y = 0; y < rows.size(); ++y) rows[y] = out.data() + y * stride;
    Failure failure{};
    switch (read_rows(bytes, header.width, header.height, rows.data(), failure)) {
        case Outcome::Decoded: return out;
        case Outcome::SizeChanged: return size_changed();
        case Outcome::Failed: break;
    }
    return decode_failure(Kind::Png, failure.message);
}

// libpng inflates the image data a row at a time, but after the last row
// it inflates whatever data is left to find the end of the stream: a small
// picture whose data inflates a thousandfold costs seconds. The data is
// inflated here first, into a small buffer over and over, and refused as
// soon as it yields more than the rows need. Chunks were checked to lie
// inside the picture (png_chunks_sound).
Status png_inflates_within(std::span<const uint8_t> bytes, uint64_t most) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return make_error("PNG image data cannot be checked (out of memory)");
    (void)inflateValidate(&stream, 0);  // the check value is not checked, as libpng is told
    uint8_t scratch[16384];
    uint64_t inflated = 0;
    int result = Z_OK;
    size_t at = 8;
    while (result == Z_OK && at + 12 <= bytes.size()) {
        const uint32_t length = big_endian_u32(&bytes[at]);
        if (length > bytes.size() - at - 12 || std::memcmp(&bytes[at + 4], "IEND", 4) == 0) break;
        if (std::memcmp(&bytes[at + 4], "IDAT", 4) == 0) {
            stream.next_in = const_cast<Bytef*>(&bytes[at + 8]);
            stream.avail_in = length;
            do {
                stream.next_out = scratch;
                stream.avail_out = sizeof scratch;
                result = inflate(&stream, Z_NO_FLUSH);
                inflated += sizeof scratch - stream.avail_out;
                if (inflated > most) result = Z_DATA_ERROR;
                if (result == Z_BUF_ERROR) result = Z_OK;  // this chunk is used up
            } while (result == Z_OK && (stream.avail_in > 0 || stream.avail_out == 0));
        }
        at += size_t{12} + length;
    }
    (void)inflateEnd(&stream);
    // Data that stops before its end is left to the decoder, which refuses
    // it when rows are missing.
    if (result != Z_OK && result != Z_STREAM_END) {
        return make_error("PNG image data is damaged or larger than its picture");
    }
    return {};
}

}  // namespace brindle::picture
