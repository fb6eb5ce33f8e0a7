#pragma once
// Decoding the pictures a package carries (screenshots, model pictures):
// PNG, JPEG, GIF (first frame) and Windows bitmaps, from bytes in memory.
// The bytes come from outside, so the picture's header is read by our own
// code before anything is decoded: a picture that claims more than
// kMaxSide pixels on a side, or more than kMaxPixelBytes of decoded
// pixels, is refused without allocating for it. The decoding itself is
// left to decoders the system keeps up to date (picture_pixels.h).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"

namespace brindle {

namespace picture {

inline constexpr uint32_t kMaxSide = 16384;
// Four bytes a pixel once decoded.
inline constexpr uint64_t kMaxPixelBytes = uint64_t{64} << 20;

enum class Kind { Png, Jpeg, Gif, Bitmap, Other };

}  // namespace picture

struct PictureInfo {
    uint32_t width = 0;
    uint32_t height = 0;
    picture::Kind kind = picture::Kind::Other;
};

// A decoded picture: width * height pixels, each R, G, B, A.
struct DecodedPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    picture::Kind kind = picture::Kind::Other;
    std::vector<uint8_t> rgba;
};

// The picture's size from its header, checked against the limits. The
// error says why the bytes are no picture this program shows.
Expected<PictureInfo> picture_info(std::span<const uint8_t> bytes);

// Checks the header first (picture_info), then decodes.
Expected<DecodedPicture> decode_picture(std::span<const uint8_t> bytes);

// "PNG", "JPEG", ... for messages and reports.
std::string_view picture_kind_name(picture::Kind kind);

}  // namespace brindle
