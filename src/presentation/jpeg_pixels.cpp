// JPEG pictures through the system's libjpeg-turbo.
//
// libjpeg reports errors through a handler that must not return; its
// default one ends the program. Ours jumps back to the setjmp in
// read_rows() with the message. Between that setjmp and any jump back lie
// only libjpeg's frames and plain data (no object with a destructor), and
// the output rows are allocated by the caller beforehand, so the jump
// skips nothing C++ would have to undo. libjpeg's own memory is released
// by jpeg_destroy_decompress on both ways out.

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

#include "presentation/picture_pixels.h"

namespace brindle::picture {

namespace {

// Progressive pictures are decoded scan by scan, each over the whole
// picture; real pictures have about ten. A few hundred bytes can declare
// thousands, which costs minutes.
constexpr int kMaxScans = 500;
// libjpeg holds a progressive picture's coefficients whole (2 bytes a
// sample): within the pixel limit that stays below this.
constexpr long kMaxDecoderMemory = 256L << 20;
constexpr char kTooManyScans[] = "more than 500 scans";

struct Failure {
    jpeg_error_mgr manager;  // first: libjpeg hands back a pointer to it
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void fail_with(j_common_ptr info, const char* message) {
    Failure* failure = reinterpret_cast<Failure*>(info->err);
    std::snprintf(failure->message, sizeof failure->message, "%s", message);
    std::longjmp(failure->jump, 1);
}

[[noreturn]] void on_error(j_common_ptr info) {
    char message[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, message);
    fail_with(info, message);
}

// Warnings (level -1) go on, as they do in other viewers (extraneous
// bytes, a damaged stretch of data), except a picture cut short, which
// libjpeg would fill up with grey: it is refused, as it was before.
void on_message(j_common_ptr info, int level) {
    if (level >= 0) return;  // trace messages
    if (info->err->msg_code == JWRN_JPEG_EOF) on_error(info);
    ++info->err->num_warnings;
}

void on_progress(j_common_ptr info) {
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > kMaxScans) fail_with(info, kTooManyScans);
}

enum class Outcome { Decoded, Failed, SizeChanged };

// Four-colour pictures come from Adobe programs, which store the inks
// inverted: a channel is then the share of light it lets through.
void cmyk_to_rgba(const JSAMPLE* from, uint8_t* to, size_t width) {
    for (size_t x = 0; x < width; ++x, from += 4, to += 4) {
        const unsigned key = from[3];
        to[0] = static_cast<uint8_t>((from[0] * key + 127) / 255);
        to[1] = static_cast<uint8_t>((from[1] * key + 127) / 255);
        to[2] = static_cast<uint8_t>((from[2] * key + 127) / 255);
        to[3] = 0xFF;
    }
}

// Decodes into `out` (width x height x 4 bytes, allocated by the caller).
// Plain data only from here on: see the top of the file.
Outcome read_rows(std::span<const uint8_t> bytes, uint32_t width, uint32_t height, uint8_t* out,
                  Failure& failure) {
    jpeg_decompress_struct info{};  // no memory manager yet: destroying it is safe
    jpeg_progress_mgr progress{};
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = on_error;
    failure.manager.emit_message = on_message;
    failure.message[0] = '\0';
    if (setjmp(failure.jump) != 0) {
        jpeg_destroy_decompress(&info);
        return Outcome::Failed;
    }
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = kMaxDecoderMemory;
    progress.progress_monitor = on_progress;
    info.progress = &progress;
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    (void)jpeg_read_header(&info, TRUE);
    const bool four_colours = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = four_colours ? JCS_CMYK : JCS_EXT_RGBA;
    if (info.image_width != width || info.image_height != height) {
        jpeg_destroy_decompress(&info);
        return Outcome::SizeChanged;
    }
    (void)jpeg_start_decompress(&info);
    if (info.output_width != width || info.output_height != height) {
        jpeg_destroy_decompress(&info);
        return Outcome::SizeChanged;
    }
    const size_t stride = size_t{width} * 4;
    JSAMPARRAY inks =
        four_colours ? (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, width * 4, 1)
                     : nullptr;
    while (info.output_scanline < info.output_height) {
        uint8_t* row = out + size_t{info.output_scanline} * stride;
        JSAMPROW target = four_colours ? inks[0] : row;
        if (jpeg_read_scanlines(&info, &target, 1) != 1) fail_with(reinterpret_cast<j_common_ptr>(&info), "no row");
        if (four_colours) cmyk_to_rgba(inks[0], row, width);
    }
    // Every row is out: what follows (the end marker) is not read.
    jpeg_destroy_decompress(&info);
    return Outcome::Decoded;
}

}  // namespace

Expected<std::vector<uint8_t>> decode_jpeg(const Header& header, std::span<const uint8_t> bytes) {
    std::vector<uint8_t> out(size_t{header.width} * header.height * 4);
    Failure failure;
    switch (read_rows(bytes, header.width, header.height, out.data(), failure)) {
        case Outcome::Decoded: return out;
        case Outcome::SizeChanged: return size_changed();
        case Outcome::Failed: break;
    }
    return decode_failure(Kind::Jpeg, failure.message);
}

}  // namespace brindle::picture
