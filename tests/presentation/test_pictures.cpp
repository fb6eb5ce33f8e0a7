/*
 * Builds small pictures in memory for the screenshot tests. png, jpeg and bitmap fill an RGB ramp
 * of pixels and write it with stb_image_write, whose callback appends each piece to the caller's
 * vector. gif returns fixed bytes. png_header and png_bomb write PNG chunks by hand: a header
 * alone with a chosen size, and a 1 x 1 picture whose image data inflates to a chosen number of
 * bytes.
 */
#include "presentation/test_pictures.h"

#include <cstring>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace brindle::test_pictures {

namespace {

// stb_image_write's output callback: context is the vector being filled, and each call adds size
// bytes at its end.
void append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

std::vector<uint8_t> pixels(int width, int height, uint8_t shade) {
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    // Bytes start at shade, rise by one and wrap at 256, so pictures of different sizes or shades
    // have different bytes.
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(shade + i);
    return rgb;
}

void big_endian(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

}  // namespace

std::vector<uint8_t> png(int width, int height, uint8_t shade) {
    std::vector<uint8_t> out;
    const auto rgb = pixels(width, height, shade);
    stbi_write_png_to_func(append, &out, width, height, 3, rgb.data(), width * 3);
    return out;
}

std::vector<uint8_t> jpeg(int width, int height) {
    std::vector<uint8_t> out;
    const auto rgb = pixels(width, height, 0x40);
    // Quality 80 on stb's scale of 1 to 100.
    stbi_write_jpg_to_func(append, &out, width, height, 3, rgb.data(), 80);
    return out;
}

std::vector<uint8_t> bitmap(int width, int height) {
    std::vector<uint8_t> out;
    const auto rgb = pixels(width, height, 0x20);
    stbi_write_bmp_to_func(append, &out, width, height, 3, rgb.data());
    return out;
}

// stb_image_write has no GIF writer, so a fixed GIF is kept as bytes.
std::vector<uint8_t> gif() {
    return {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00,
            0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
}

std::vector<uint8_t> png_header(uint32_t width, uint32_t height) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    big_endian(out, 13);
    for (const char c : {'I', 'H', 'D', 'R'}) out.push_back(static_cast<uint8_t>(c));
    big_endian(out, width);
    big_endian(out, height);
    // Bit depth 8 and colour type 6 (RGBA), then compression, filter and interlace, all 0.
    for (const uint8_t b : {8, 6, 0, 0, 0}) out.push_back(b);
    big_endian(out, 0);  // CRC, which the decoder does not check
    return out;
}

std::vector<uint8_t> png_bomb(int inflated) {
    std::vector<uint8_t> out = png_header(1, 1);
    // A 1 x 1 RGBA picture needs 5 bytes of image data, yet these zeros inflate to inflated bytes;
    // the screenshot test asks for 8 MiB.
    std::vector<uint8_t> zeros(static_cast<size_t>(inflated));
    int length = 0;
    unsigned char* data = stbi_zlib_compress(zeros.data(), inflated, &length, 9);
    big_endian(out, static_cast<uint32_t>(length));
    for (const char c : {'I', 'D', 'A', 'T'}) out.push_back(static_cast<uint8_t>(c));
    out.insert(out.end(), data, data + length);
    // A zero CRC for the image data chunk, as in png_header.
    big_endian(out, 0);
    // The library allocated the compressed buffer; it is freed only after its bytes are copied
    // into out.
    STBIW_FREE(data);
    // An empty end chunk follows: length 0, type IEND and a zero CRC.
    big_endian(out, 0);
    for (const char c : {'I', 'E', 'N', 'D'}) out.push_back(static_cast<uint8_t>(c));
    big_endian(out, 0);
    return out;
}

}  // namespace brindle::test_pictures
