#pragma once
// Text through a TrueType face: measuring, drawing with colour and alpha,
// wrapping to a width and shortening with an ellipsis. Glyphs are rendered
// once per pixel size and kept. One Typeface serves a whole window; it is
// used from the window thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"
#include "gui/color.h"

namespace brindle::gui {

class Canvas;

// What a control asks for: size is the character height in pixels (the
// platform font's negative Height), bold is drawn by a second pass one
// pixel to the right.
struct Font {
    std::u16string Name = u"Tahoma";
    int Size = 11;
    bool Bold = false;
    TColor Color = clBlack;
    friend bool operator==(const Font&, const Font&) = default;
};

class Typeface {
public:
    // The face built into the program.
    static std::unique_ptr<Typeface> BuiltIn();
    // A face from TrueType bytes the caller keeps alive.
    static Expected<std::unique_ptr<Typeface>> FromBytes(std::span<const uint8_t> ttf);
    ~Typeface();

    int TextWidth(const Font& font, std::u16string_view text);
    // The height of a line: ascent + descent (+ line gap) of the face.
    int TextHeight(const Font& font);
    // Draws with the top of the line at y.
    void Draw(Canvas& canvas, const Font& font, int x, int y, std::u16string_view text, TColor color,
              uint8_t alpha = 255);

    // The lines of `text` wrapped at word boundaries to `width`; a word
    // longer than the width is broken between characters. CR LF, CR and LF
    // end lines.
    std::vector<std::u16string> Wrap(const Font& font, std::u16string_view text, int width);
    // `text`, or as much of it as fits with "..." after it.
    std::u16string Ellipsis(const Font& font, std::u16string_view text, int width);

private:
    struct Glyph;
    struct Size;
    struct Impl;
    Typeface();
    Size& SizeFor(int pixels);
    const Glyph& GlyphFor(Size& size, char32_t c);

    std::unique_ptr<Impl> impl_;
};

}  // namespace brindle::gui
