/*
 * Encodes a bitmap as PNG bytes in memory. The pixels are converted to straight RGBA and written
 * by the third-party writer, which hands its output back in chunks that Append collects into one
 * vector.
 */
#include "gui/png_encoder.h"

// The PNG writer is third-party code: its own warnings are not ours.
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

namespace brindle::gui {

namespace {

// Called by the writer for each chunk; `context` is the output vector passed to
// stbi_write_png_to_func.
void Append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

std::vector<uint8_t> EncodePng(const Bitmap& bitmap) {
    std::vector<uint8_t> out;
    // An empty bitmap gives no bytes, and the writer is not called.
    if (bitmap.Empty()) return out;
    const std::vector<uint8_t> rgba = bitmap.ToStraightRgba();
    // Four channels, with a row stride of four bytes per pixel.
    stbi_write_png_to_func(Append, &out, bitmap.Width(), bitmap.Height(), 4, rgba.data(), bitmap.Width() * 4);
    return out;
}

}  // namespace brindle::gui
