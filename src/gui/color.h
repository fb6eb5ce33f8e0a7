#pragma once
// Colours. Pixels are kept premultiplied by their alpha, packed as R, G, B,
// A bytes in memory (little-endian 0xAABBGGRR), so blending is one multiply
// per channel. TColor is the platform's colour value: 0x00BBGGRR.

#include <cstdint>

namespace brindle::gui {

using TColor = uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clBtnHighlight = 0xFFFFFF;
inline constexpr TColor clBtnShadow = 0xA0A0A0;

// A premultiplied pixel.
using Pixel = uint32_t;

inline constexpr Pixel MakePixel(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    return static_cast<Pixel>(r) | (static_cast<Pixel>(g) << 8) | (static_cast<Pixel>(b) << 16) |
           (static_cast<Pixel>(a) << 24);
}
inline constexpr uint8_t PixelR(Pixel p) { return static_cast<uint8_t>(p); }
inline constexpr uint8_t PixelG(Pixel p) { return static_cast<uint8_t>(p >> 8); }
inline constexpr uint8_t PixelB(Pixel p) { return static_cast<uint8_t>(p >> 16); }
inline constexpr uint8_t PixelA(Pixel p) { return static_cast<uint8_t>(p >> 24); }

// An opaque pixel of a platform colour.
inline constexpr Pixel FromTColor(TColor c) {
    return MakePixel(static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16), 255);
}
inline constexpr TColor ToTColor(Pixel p) {
    return static_cast<TColor>(PixelR(p)) | (static_cast<TColor>(PixelG(p)) << 8) |
           (static_cast<TColor>(PixelB(p)) << 16);
}

// Straight (not premultiplied) colour with alpha, premultiplied.
inline constexpr Pixel Premultiply(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    auto mul = [a](uint8_t c) { return static_cast<uint8_t>((c * a + 127) / 255); };
    return MakePixel(mul(r), mul(g), mul(b), a);
}

// x * a / 255, rounded, for bytes.
inline constexpr uint32_t Mul255(uint32_t x, uint32_t a) {
    uint32_t t = x * a + 128;
    return (t + (t >> 8)) >> 8;
}

// Scales every channel of a premultiplied pixel by alpha/255.
inline constexpr Pixel ScalePixel(Pixel p, uint32_t alpha) {
    if (alpha >= 255) return p;
    // Two channels at a time.
    uint32_t rb = p & 0x00FF00FFu;
    uint32_t ga = (p >> 8) & 0x00FF00FFu;
    rb = rb * alpha + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    ga = ga * alpha + 0x00800080u;
    ga = ((ga + ((ga >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    return rb | (ga << 8);
}

// Source over destination, both premultiplied.
inline constexpr Pixel BlendOver(Pixel dst, Pixel src) {
    const uint32_t sa = PixelA(src);
    if (sa == 255) return src;
    if (sa == 0) return dst;
    return src + ScalePixel(dst, 255 - sa);
}

}  // namespace brindle::gui
