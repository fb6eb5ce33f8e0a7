/*
 * Measures, draws, wraps and shortens UTF-16 text in a TrueType face read by stb_truetype. Metrics
 * for each pixel size live in a Size entry made on first use by SizeFor, and each Size caches the
 * glyph masks that GlyphFor renders for it. TextWidth and Draw walk code points and add the same
 * rounded advances, so measured and drawn widths agree. Wrap and Ellipsis build only on TextWidth.
 * The caches are node-based unordered_maps, so references to a Size or a Glyph stay valid while
 * more are added.
 */
#include "gui/typeface.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "gui/canvas.h"
#include "gui/embedded_font.h"

// The TrueType rasteriser is third-party code: its own warnings are not ours.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace brindle::gui {

struct Typeface::Glyph {
    int advance = 0;  // pixels, rounded
    int x0 = 0, y0 = 0;
    int w = 0, h = 0;
    std::vector<uint8_t> mask;
};

struct Typeface::Size {
    float scale = 0;
    int ascent = 0;
    int height = 0;
    std::unordered_map<char32_t, Glyph> glyphs;
};

struct Typeface::Impl {
    stbtt_fontinfo info{};
    std::unordered_map<int, Size> sizes;
};

namespace {

// Code points of UTF-16 text; an unpaired surrogate stands for itself.
template <class F>
void ForEachCodePoint(std::u16string_view text, F&& f) {
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            // A high surrogate followed by a low one makes one code point: D800 DC00 gives
            // 0x10000.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        f(c);
    }
}

bool IsBreak(char16_t c) { return c == u'\r' || c == u'\n'; }

}  // namespace

Typeface::Typeface() : impl_(std::make_unique<Impl>()) {}
Typeface::~Typeface() = default;

std::unique_ptr<Typeface> Typeface::BuiltIn() {
    auto face = FromBytes(EmbeddedFont());
    // The built-in face is part of the program; it always loads.
    return face ? std::move(*face) : nullptr;
}

Expected<std::unique_ptr<Typeface>> Typeface::FromBytes(std::span<const uint8_t> ttf) {
    // Data under 12 bytes is refused before stb_truetype reads it.
    if (ttf.size() < 12) return make_error("the font is too short");
    std::unique_ptr<Typeface> face(new Typeface());
    const int offset = stbtt_GetFontOffsetForIndex(ttf.data(), 0);
    // The font info points into `ttf`, so those bytes have to outlive the face.
    if (offset < 0 || !stbtt_InitFont(&face->impl_->info, ttf.data(), offset))
        return make_error("the font cannot be read");
    return face;
}

Typeface::Size& Typeface::SizeFor(int pixels) {
    // Sizes outside 1 to 512 pixels are clamped, so 0 and 600 share the caches of 1 and 512.
    pixels = std::clamp(pixels, 1, 512);
    auto it = impl_->sizes.find(pixels);
    if (it != impl_->sizes.end()) return it->second;
    Size& s = impl_->sizes[pixels];
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&impl_->info, &ascent, &descent, &gap);
    // The platform's font height counts the characters' cell without the
    // internal leading: ascent + descent scale to the asked pixel height.
    s.scale = stbtt_ScaleForPixelHeight(&impl_->info, static_cast<float>(pixels));
    s.ascent = static_cast<int>(std::lround(ascent * s.scale));
    // Height is ascent minus the negative descent, so it rounds to about the asked pixel size.
    s.height = static_cast<int>(std::lround((ascent - descent) * s.scale));
    return s;
}

const Typeface::Glyph& Typeface::GlyphFor(Size& size, char32_t c) {
    auto it = size.glyphs.find(c);
    if (it != size.glyphs.end()) return it->second;
    Glyph& g = size.glyphs[c];
    const int index = stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(c));
    int advance = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&impl_->info, index, &advance, &lsb);
    g.advance = static_cast<int>(std::lround(advance * size.scale));
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&impl_->info, index, size.scale, size.scale, &x0, &y0, &x1, &y1);
    g.x0 = x0;
    g.y0 = y0;
    // An empty box, as for a space, gives w or h 0 and no mask, but still an advance.
    g.w = std::max(0, x1 - x0);
    g.h = std::max(0, y1 - y0);
    if (g.w > 0 && g.h > 0) {
        g.mask.assign(static_cast<size_t>(g.w) * static_cast<size_t>(g.h), 0);
        stbtt_MakeGlyphBitmap(&impl_->info, g.mask.data(), g.w, g.h, g.w, size.scale, size.scale, index);
    }
    return g;
}

int Typeface::TextWidth(const Font& font, std::u16string_view text) {
    Size& size = SizeFor(font.Size);
    int width = 0;
    ForEachCodePoint(text, [&](char32_t c) {
        // Line breaks take no width, matching Draw, which skips them.
        if (c != U'\r' && c != U'\n') width += GlyphFor(size, c).advance;
    });
    // Bold text is drawn twice one pixel apart, so it measures one pixel wider.
    if (font.Bold && width > 0) width += 1;
    return width;
}

int Typeface::TextHeight(const Font& font) { return SizeFor(font.Size).height; }

void Typeface::Draw(Canvas& canvas, const Font& font, int x, int y, std::u16string_view text, TColor color,
                    uint8_t alpha) {
    Size& size = SizeFor(font.Size);
    const Pixel ink = ScalePixel(FromTColor(color), alpha);
    // Glyph y0 values are measured from the baseline, and are negative above it, so the baseline
    // sits one ascent below y.
    const int baseline = y + size.ascent;
    int pen = x;
    ForEachCodePoint(text, [&](char32_t c) {
        if (c == U'\r' || c == U'\n') return;
        const Glyph& g = GlyphFor(size, c);
        if (!g.mask.empty()) {
            canvas.BlendMask(pen + g.x0, baseline + g.y0, g.w, g.h, g.mask.data(), g.w, ink);
            if (font.Bold) canvas.BlendMask(pen + g.x0 + 1, baseline + g.y0, g.w, g.h, g.mask.data(), g.w, ink);
        }
        pen += g.advance;
    });
}

std::vector<std::u16string> Typeface::Wrap(const Font& font, std::u16string_view text, int width) {
    std::vector<std::u16string> lines;
    size_t start = 0;
    // `<=` lets empty text yield one empty line, and a trailing break adds no extra line because
    // of the check below.
    while (start <= text.size()) {
        size_t end = start;
        while (end < text.size() && !IsBreak(text[end])) ++end;
        std::u16string_view para = text.substr(start, end - start);
        // Break one paragraph into lines.
        if (para.empty()) lines.emplace_back();
        while (!para.empty()) {
            if (TextWidth(font, para) <= width) {
                lines.emplace_back(para);
                break;
            }
            // The longest prefix that fits, then back to the last space.
            size_t fit = 0;
            while (fit < para.size() && TextWidth(font, para.substr(0, fit + 1)) <= width) ++fit;
            // The prefix includes the first character that did not fit, so a space just at the
            // overflow point can be the cut: if "ab c" fits but "ab cd" does not, fit is 4, the
            // cut is at 2, the line is "ab" and "cd" goes on.
            size_t cut = para.substr(0, fit + 1).find_last_of(u' ');
            size_t next = 0;
            if (cut != std::u16string_view::npos && cut > 0) {
                next = cut + 1;
            } else {
                // With no usable space the line breaks at `fit`, but keeps at least one unit, so a
                // unit wider than `width` still moves on.
                cut = std::max<size_t>(fit, 1);
                next = cut;
            }
            lines.emplace_back(para.substr(0, cut));
            para = para.substr(next);
        }
        if (end >= text.size()) break;
        // CR LF counts as one break.
        start = end + ((text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ? 2 : 1);
        if (start == text.size()) break;
    }
    return lines;
}

std::u16string Typeface::Ellipsis(const Font& font, std::u16string_view text, int width) {
    if (TextWidth(font, text) <= width) return std::u16string(text);
    std::u16string shown(text);
    while (!shown.empty() && TextWidth(font, shown + u"...") > width) shown.pop_back();
    return shown + u"...";
}

}  // namespace brindle::gui
