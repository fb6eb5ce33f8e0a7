/*
 * Tests picture decoding and the built-in typeface. Picture::Decode must round-trip an encoded PNG
 * and refuse empty, truncated or oversize input with an error, and Bitmap::Create holds the same
 * 16384 side limit. TypefaceTest measures, wraps and shortens text in a 14-pixel font, then draws
 * it through a clipped Canvas.
 */
#include <gtest/gtest.h>

#include "gui/bitmap.h"
#include "gui/canvas.h"
#include "gui/picture.h"
#include "gui/png_encoder.h"
#include "gui/typeface.h"

namespace brindle::gui {
namespace {

TEST(Picture, PngRoundTripKeepsStraightColoursAndAlpha) {
    // A 3 x 2 opaque bitmap with one half-transparent red pixel at (1, 1).
    Bitmap b(3, 2, Premultiply(10, 200, 30, 255));
    b.Set(1, 1, Premultiply(255, 0, 0, 128));
    auto pic = Picture::Decode(EncodePng(b));
    ASSERT_TRUE(pic) << pic.error().message;
    EXPECT_EQ(pic->Width(), 3);
    // The opaque pixel decodes to exactly the value that was encoded.
    EXPECT_EQ(pic->Pixels().At(0, 0), b.At(0, 0));
    EXPECT_EQ(PixelA(pic->Pixels().At(1, 1)), 128);
}

TEST(Picture, DamagedOrHugePicturesAreRefused) {
    std::vector<uint8_t> png = EncodePng(Bitmap(4, 4, FromTColor(clWhite)));
    // The header's width (bytes 16..19 of the IHDR) claims 20,000 pixels.
    std::vector<uint8_t> huge = png;
    huge[16] = 0;
    huge[17] = 0;
    huge[18] = 0x4E;
    huge[19] = 0x20;
    EXPECT_FALSE(Picture::Decode(huge));
    // A file cut short after its first 30 bytes.
    std::vector<uint8_t> cut(png.begin(), png.begin() + 30);
    EXPECT_FALSE(Picture::Decode(cut));
    EXPECT_FALSE(Picture::Decode({}));
    // The limit is inclusive: a side of 16384 is allowed, one more is refused.
    EXPECT_FALSE(Bitmap::Create(16385, 1));
    EXPECT_TRUE(Bitmap::Create(16384, 1));
}

// Headers of the other kinds that claim a side above the limit: refused
// from the header, before any pixel memory is taken.
TEST(Picture, OversizeHeadersOfEveryKindAreRefused) {
    // Both formats store numbers little-endian, low byte first.
    auto le16 = [](std::vector<uint8_t>& v, uint32_t x) {
        v.push_back(static_cast<uint8_t>(x));
        v.push_back(static_cast<uint8_t>(x >> 8));
    };
    auto le32 = [&](std::vector<uint8_t>& v, uint32_t x) {
        le16(v, x & 0xFFFF);
        le16(v, x >> 16);
    };
    // A 24-bit bitmap 20,000 x 1 with its header only.
    std::vector<uint8_t> bmp = {'B', 'M'};
    // File size: 54 header bytes plus 3 bytes for each of the 20,000 pixels, though no pixel bytes
    // follow.
    le32(bmp, 54 + 60000);
    le32(bmp, 0);
    // Pixels would start at offset 54, after the 14-byte file header and the 40-byte info header
    // whose size is written next.
    le32(bmp, 54);
    le32(bmp, 40);
    le32(bmp, 20000);
    le32(bmp, 1);
    le16(bmp, 1);
    le16(bmp, 24);
    // The six remaining 32-bit fields of the info header are left at zero.
    for (int i = 0; i < 6; ++i) le32(bmp, 0);
    // A GIF whose screen and image are 1 x 20,000.
    std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a'};
    le16(gif, 1);
    le16(gif, 20000);
    gif.insert(gif.end(), {0x00, 0x00, 0x00, 0x2C});
    le16(gif, 0);
    le16(gif, 0);
    le16(gif, 1);
    le16(gif, 20000);
    gif.insert(gif.end(), {0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B});
    for (const auto& bytes : {bmp, gif}) {
        auto decoded = Picture::Decode(bytes);
        // On failure the message shows the first two bytes, which tell the two formats apart.
        ASSERT_FALSE(decoded) << std::string(bytes.begin(), bytes.begin() + 2);
        // Refused for its size, not for the missing pixel data.
        EXPECT_NE(decoded.error().message.find("at most 16384"), std::string::npos) << decoded.error().message;
    }
}

class TypefaceTest : public ::testing::Test {
protected:
    std::unique_ptr<Typeface> face = Typeface::BuiltIn();
    Font font{u"Tahoma", 14, false, clBlack};
};

TEST_F(TypefaceTest, MeasuresWrapsAndShortens) {
    ASSERT_TRUE(face);
    // The built-in face's line height equals the font size.
    EXPECT_EQ(face->TextHeight(font), 14);
    EXPECT_EQ(face->TextWidth(font, u""), 0);
    const int word = face->TextWidth(font, u"word");
    EXPECT_GT(word, 10);
    // Widths simply add, with no adjustment where the two words meet.
    EXPECT_EQ(face->TextWidth(font, u"wordword"), 2 * word);
    Font bold = font;
    bold.Bold = true;
    // Bold makes this word exactly one pixel wider.
    EXPECT_EQ(face->TextWidth(bold, u"word"), word + 1);

    const int space = face->TextWidth(font, u" ");
    // The width holds exactly two words and a space, so the third word wraps. CR LF and a lone LF
    // both end a line, which gives four lines.
    const auto lines = face->Wrap(font, u"word word word\r\nx\ny", 2 * word + space);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], u"word word");
    EXPECT_EQ(lines[1], u"word");
    EXPECT_EQ(lines[2], u"x");
    EXPECT_EQ(lines[3], u"y");
    // A word longer than the width is broken between characters.
    EXPECT_EQ(face->Wrap(font, u"wordwordword", word).size(), 3u);

    // Text that already fits comes back unchanged.
    EXPECT_EQ(face->Ellipsis(font, u"word", word), u"word");
    // The room is one word plus four dots, so the shortened text ends in three dots and still
    // fits.
    const std::u16string cut = face->Ellipsis(font, u"wordword", word + face->TextWidth(font, u"...."));
    EXPECT_EQ(cut.substr(cut.size() - 3), u"...");
    EXPECT_LE(face->TextWidth(font, cut), word + face->TextWidth(font, u"...."));
}

TEST_F(TypefaceTest, DrawsInkOnlyWithinTheClipInItsColour) {
    Bitmap b(60, 20, FromTColor(clWhite));
    Canvas c(b, face.get());
    c.ClipTo({0, 0, 30, 20});
    Font red = font;
    // TColor keeps red in its low byte, so this is pure red.
    red.Color = 0x0000FF;
    c.TextOut(red, 2, 2, u"HHHHHHHH");
    int inked = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x) {
            const Pixel p = b.At(x, y);
            if (p == FromTColor(clWhite)) continue;
            // Every inked pixel lies left of x = 30, the clip's right edge.
            ASSERT_LT(x, 30);
            EXPECT_EQ(PixelR(p), 255);  // red ink over white keeps full red
            ++inked;
        }
    // More than 20 inked pixels show that text was drawn inside the clip at all.
    EXPECT_GT(inked, 20);
}

}  // namespace
}  // namespace brindle::gui
