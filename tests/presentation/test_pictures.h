#pragma once
// Small pictures for the tests, made in memory: PNG, JPEG and bitmaps by a
// picture writer, a GIF from its bytes, and headers that claim more pixels
// than the decoder accepts.

#include <cstdint>
#include <vector>

namespace brindle::test_pictures {

// A width x height picture in one colour.
std::vector<uint8_t> png(int width = 2, int height = 2, uint8_t shade = 0x80);
std::vector<uint8_t> jpeg(int width = 2, int height = 2);
std::vector<uint8_t> bitmap(int width = 2, int height = 2);
// A 1 x 1 GIF.
std::vector<uint8_t> gif();
// A PNG signature and header claiming width x height, without pixel data.
std::vector<uint8_t> png_header(uint32_t width, uint32_t height);
// A 1 x 1 PNG whose image data inflates to `inflated` bytes: a few
// kilobytes that would expand to megabytes.
std::vector<uint8_t> png_bomb(int inflated);

}  // namespace brindle::test_pictures
