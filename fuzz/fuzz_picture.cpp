// The picture decoder behind screenshots and model pictures: any bytes,
// with the size limits checked before decoding.

#include "fuzz_support.h"
#include "presentation/picture_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace brindle;
    const std::span<const uint8_t> input(data, size);
    const auto info = picture_info(input);
    const auto decoded = decode_picture(input);
    if (decoded) {
        if (!info) fuzz::fail("a picture decodes whose header was refused");
        if (decoded->rgba.size() != size_t{decoded->width} * decoded->height * 4) fuzz::fail("pixel count");
        if (uint64_t{decoded->width} * decoded->height * 4 > picture::kMaxPixelBytes) fuzz::fail("limit passed");
    }
    return 0;
}
