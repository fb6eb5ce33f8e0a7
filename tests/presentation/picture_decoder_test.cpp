// The picture decoder over every format it reads, and over pictures that
// are cut short, claim too many pixels or are no pictures at all.

#include "presentation/picture_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presentation/picture_samples.h"

namespace brindle {
namespace {

using picture_samples::Colour;
using picture_samples::kBlue;
using picture_samples::kGreen;
using picture_samples::kRed;
using picture_samples::kWhite;

// Fully transparent black: the GIF cases expect a transparent pixel with all four channels 0,
// while the PNG cases keep the colour and set only alpha to 0.
constexpr Colour kClear{0, 0, 0, 0};
// Opaque black, which the bitmap case below expects in rows that a cut-short file never reached.
constexpr Colour kBlack{0, 0, 0, 255};

// A pixel to check: column and row counted from the top left, and the RGBA colour expected there.
struct Probe {
    uint32_t x;
    uint32_t y;
    Colour colour;
};

// One table row, either a picture that must decode or one that must be refused. An empty error
// marks the decoding kind. decoded() and refused() fill the fields by position, so reordering them
// changes every case.
struct Case {
    std::string name;
    std::vector<uint8_t> bytes;
    // A decoded picture: its size and some of its pixels, each channel
    // within `tolerance` (JPEG is lossy).
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<Probe> probes;
    int tolerance = 0;
    // Or the error that refuses it.
    std::string error;
};

// Copies a sample's bytes so that a case owns them and the helpers below can patch them.
std::vector<uint8_t> bytes(std::span<const uint8_t> from) { return {from.begin(), from.end()}; }

// JPEG pictures whose colour is halved across and down: Wine's imaging
// component fills the colour back in less smoothly than libjpeg-turbo, and
// in a picture this small that shows in the middle of each quarter.
#if defined(_WIN32)
constexpr int kHalvedColourTolerance = 32;
#else
// Largest per-channel difference allowed for the baseline and progressive JPEG probes; the Windows
// build allows 32.
constexpr int kHalvedColourTolerance = 12;
#endif

// The centres of the four quarters of a 16 x 16 picture.
std::vector<Probe> quarters(Colour a, Colour b, Colour c, Colour d) {
    // a, b, c and d go top left, top right, bottom left and bottom right, the same order as the
    // samples' red, green, blue and near white.
    return {{3, 3, a}, {12, 3, b}, {3, 12, c}, {12, 12, d}};
}

// The defaults fit the 16 x 16 samples with exact colours; the odd-sized samples pass width and
// height after the tolerance.
Case decoded(std::string name, std::vector<uint8_t> picture, std::vector<Probe> probes, int tolerance = 0,
             uint32_t width = 16, uint32_t height = 16) {
    return Case{std::move(name), std::move(picture), width, height, std::move(probes), tolerance, ""};
}

// The error must not be empty, since an empty error is what marks a case that must decode.
Case refused(std::string name, std::vector<uint8_t> picture, std::string error) {
    return Case{std::move(name), std::move(picture), 0, 0, {}, 0, std::move(error)};
}

// Keeps the first keep bytes; every call here passes fewer than the picture holds.
std::vector<uint8_t> cut(std::vector<uint8_t> picture, size_t keep) {
    picture.resize(keep);
    return picture;
}

// Writes the low 16 bits big-endian, the byte order of JPEG header fields; higher bits are
// dropped, so 20000 fits.
void put_be16(std::vector<uint8_t>& picture, size_t at, uint32_t value) {
    picture[at] = static_cast<uint8_t>(value >> 8);
    picture[at + 1] = static_cast<uint8_t>(value);
}

// The little-endian form, the byte order of GIF screen and frame fields.
void put_le16(std::vector<uint8_t>& picture, size_t at, uint32_t value) {
    picture[at] = static_cast<uint8_t>(value);
    picture[at + 1] = static_cast<uint8_t>(value >> 8);
}

// Where a JPEG's first segment with this marker starts (at its 0xFF).
size_t jpeg_segment(const std::vector<uint8_t>& picture, uint8_t marker) {
    // Starting at 2 steps over the start-of-image marker FF D8. The first FF followed by the
    // marker byte wins.
    for (size_t at = 2; at + 1 < picture.size(); ++at) {
        if (picture[at] == 0xFF && picture[at + 1] == marker) return at;
    }
    // ADD_FAILURE marks the test failed without stopping it, and returning 0 keeps the callers'
    // writes inside the vector.
    ADD_FAILURE() << "no segment " << int{marker};
    return 0;
}

// A JPEG claiming another size in its frame header.
std::vector<uint8_t> jpeg_sized(uint32_t width, uint32_t height) {
    std::vector<uint8_t> picture = bytes(picture_samples::jpeg_baseline());
    // 0xC0 is the baseline frame header: FF C0, a two-byte length and one precision byte, then the
    // height at +5 and the width at +7, both big-endian.
    const size_t frame = jpeg_segment(picture, 0xC0);
    put_be16(picture, frame + 5, height);
    put_be16(picture, frame + 7, width);
    return picture;
}

std::vector<uint8_t> png_sized(uint32_t width, uint32_t height) {
    // The header chunk follows the 8-byte signature and the chunk's own length and type, which
    // puts the width at bytes 16 to 19 and the height at 20 to 23, big-endian. The chunk's CRC is
    // not rewritten.
    std::vector<uint8_t> picture = bytes(picture_samples::png_palette_transparency());
    for (size_t i = 0; i < 4; ++i) {
        // i = 0 takes bits 24 to 31 first, so 16385 is written as 00 00 40 01.
        picture[16 + i] = static_cast<uint8_t>(width >> (24 - 8 * i));
        picture[20 + i] = static_cast<uint8_t>(height >> (24 - 8 * i));
    }
    return picture;
}

std::vector<uint8_t> gif_sized(uint32_t width, uint32_t height) {
    // After the six-byte signature come the canvas width at 6 and the height at 8, each a 16-bit
    // little-endian value, so 40000 still fits.
    std::vector<uint8_t> picture = bytes(picture_samples::gif_transparent());
    put_le16(picture, 6, width);
    put_le16(picture, 8, height);
    return picture;
}

std::vector<uint8_t> bitmap_sized(uint32_t width, uint32_t height) {
    // A 14-byte file header and the 4-byte info header size come first, which puts the 32-bit
    // little-endian width at 18 and the height at 22.
    std::vector<uint8_t> picture = picture_samples::bitmap({});
    for (size_t i = 0; i < 4; ++i) {
        picture[18 + i] = static_cast<uint8_t>(width >> (8 * i));
        picture[22 + i] = static_cast<uint8_t>(height >> (8 * i));
    }
    return picture;
}

// Where the GIF sample's first frame's image descriptor starts.
size_t gif_frame(const std::vector<uint8_t>& picture) {
    size_t at = 13 + 12;  // the header and a table of four colours
    // Each extension (0x21) is an introducer and a label, then sub-blocks made of a length byte
    // and that many bytes, ended by a zero length. The loop steps over all of them to the image
    // descriptor, whose left, top, width and height sit at +1, +3, +5 and +7.
    while (picture[at] == 0x21) {
        at += 2;
        while (picture[at] != 0) at += size_t{picture[at]} + 1;
        ++at;
    }
    return at;
}

std::vector<Case> cases() {
    using picture_samples::BitmapSpec;
    std::vector<Case> all;
    // JPEG
    all.push_back(decoded("JPEG baseline", bytes(picture_samples::jpeg_baseline()),
                          quarters(kRed, kGreen, kBlue, kWhite), kHalvedColourTolerance));
    all.push_back(decoded("JPEG progressive", bytes(picture_samples::jpeg_progressive()),
                          quarters(kRed, kGreen, kBlue, kWhite), kHalvedColourTolerance));
    all.push_back(decoded("JPEG grey", bytes(picture_samples::jpeg_grey()),
                          quarters({40, 40, 40, 255}, {100, 100, 100, 255}, {160, 160, 160, 255},
                                   {220, 220, 220, 255}),
                          6));
    // CMYK is expected back as the same RGB quarters within 8.
    all.push_back(decoded("JPEG CMYK", bytes(picture_samples::jpeg_cmyk()), quarters(kRed, kGreen, kBlue, kWhite), 8));
    // PNG
    all.push_back(decoded("PNG palette with transparency", bytes(picture_samples::png_palette_transparency()),
                          quarters({230, 40, 40, 0}, {40, 200, 60, 128}, kBlue, kWhite)));
    // The 16-bit samples are expected as their high bytes with no tolerance, which is why alpha
    // comes out as 23, 47 and 71.
    all.push_back(decoded("PNG 16 bits, interlaced", bytes(picture_samples::png_interlaced_16()),
                          quarters(kRed, {40, 200, 60, 23}, {40, 60, 220, 47}, {240, 240, 240, 71})));
    // The 2-bit greys scale to 0, 85, 170 and 255. Grey 1, the transparent key, keeps its 85 and
    // gets alpha 0, just as the transparent palette red above keeps (230, 40, 40).
    all.push_back(decoded("PNG 2-bit grey with a transparent grey", bytes(picture_samples::png_grey_key()),
                          quarters(kBlack, {85, 85, 85, 0}, {170, 170, 170, 255}, {255, 255, 255, 255})));
    // GIF: the first frame on its canvas
    all.push_back(decoded("GIF with a transparent colour", bytes(picture_samples::gif_transparent()),
                          quarters(kRed, kGreen, kClear, kWhite)));
    // With the split at x 6 and y 3, (5, 2) is the last red pixel and (6, 3) the first white one,
    // which checks that interlaced rows land in their places.
    all.push_back(decoded("GIF interlaced, odd size", bytes(picture_samples::gif_interlaced_odd()),
                          {{0, 0, kRed}, {12, 0, kGreen}, {0, 6, kBlue}, {12, 6, kWhite}, {5, 2, kRed}, {6, 3, kWhite}},
                          0, 13, 7));
    // The 8 x 8 frame at (4, 2) covers x 4 to 11 and y 2 to 9, with its own split at x 8 and y 6.
    // Its transparent green at (10, 3) comes out clear, not as the background. (3, 5) and (12, 5)
    // lie outside the frame and show the near-white background.
    all.push_back(decoded("GIF frame on part of the canvas", bytes(picture_samples::gif_frame_part()),
                          {{0, 0, kWhite}, {15, 15, kWhite}, {5, 3, kRed}, {10, 3, kClear}, {5, 8, kBlue},
                           {11, 9, kWhite}, {3, 5, kWhite}, {12, 5, kWhite}}));
    std::vector<uint8_t> gif_no_frame = bytes(picture_samples::gif_frame_part());
    // Descriptor +5 is the frame width; setting it to 0 leaves a frame with no pixels, which must
    // still decode to the background.
    put_le16(gif_no_frame, gif_frame(gif_no_frame) + 5, 0);
    all.push_back(decoded("GIF frame of no pixels: the background alone", gif_no_frame,
                          {{0, 0, kWhite}, {5, 3, kWhite}, {15, 15, kWhite}}));
    all.push_back(decoded("GIF animated: its first frame", bytes(picture_samples::gif_animated()),
                          quarters(kRed, kGreen, kBlue, kWhite)));
    // Windows bitmaps
    all.push_back(decoded("bitmap 24 bits", picture_samples::bitmap({}), quarters(kRed, kGreen, kBlue, kWhite)));
    // 13 pixels of 3 bytes make 39 bytes, which a bitmap row pads to 40.
    all.push_back(decoded("bitmap 24 bits, odd width", picture_samples::bitmap({.width = 13, .height = 7}),
                          {{0, 0, kRed}, {12, 0, kGreen}, {0, 6, kBlue}, {12, 6, kWhite}}, 0, 13, 7));
    all.push_back(decoded("bitmap stored from the top", picture_samples::bitmap({.top_down = true}),
                          quarters(kRed, kGreen, kBlue, kWhite)));
    all.push_back(decoded("bitmap 8-bit palette", picture_samples::bitmap({.bits = 8}),
                          quarters(kRed, kGreen, kBlue, kWhite)));
    all.push_back(decoded("bitmap 1 bit, odd width", picture_samples::bitmap({.width = 13, .height = 7, .bits = 1}),
                          {{0, 0, kRed}, {12, 0, kGreen}, {0, 6, kRed}, {12, 6, kGreen}}, 0, 13, 7));
    all.push_back(decoded("bitmap OS/2 header, 4-bit palette",
                          picture_samples::bitmap({.bits = 4, .header_size = 12}),
                          quarters(kRed, kGreen, kBlue, kWhite)));
    // With 5 or 6 bits a channel, up to three low bits are lost, hence the tolerance of 8.
    all.push_back(decoded("bitmap 16 bits, 565 masks", picture_samples::bitmap({.bits = 16, .compression = 3}),
                          quarters(kRed, kGreen, kBlue, kWhite), 8));
    // When every fourth byte is 0, the pixels come back opaque rather than invisible.
    all.push_back(decoded("bitmap 32 bits, fourth byte 0", picture_samples::bitmap({.bits = 32}),
                          quarters(kRed, kGreen, kBlue, kWhite)));
    // With the 124-byte header and an alpha mask, the fourth byte 100 is read as alpha on every
    // build; without a mask, the alpha 7 case further down expects the same only off Windows.
    all.push_back(decoded("bitmap 32 bits, alpha mask in the header",
                          picture_samples::bitmap({.bits = 32, .header_size = 124, .compression = 3, .alpha = 100}),
                          quarters({230, 40, 40, 100}, {40, 200, 60, 100}, {40, 60, 220, 100},
                                   {240, 240, 240, 100})));

    // No picture, or a damaged header
    all.push_back(refused("no picture at all", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'},
                          "the bytes are no PNG, JPEG, GIF or bitmap picture"));
    // Empty input gets the same refusal as unrecognised bytes.
    all.push_back(refused("empty", {}, "the bytes are no PNG, JPEG, GIF or bitmap picture"));
    all.push_back(refused("PNG signature, then garbage",
                          {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 'g', 'a', 'r', 'b', 'a', 'g', 'e', '!',
                           '!', '!', '!', '!', '!', '!', '!', '!', '!', '!', '!', '!', '!'},
                          "PNG picture header cannot be read (the first chunk is no header)"));
    all.push_back(refused("JPEG start, then garbage", {0xFF, 0xD8, 'g', 'a', 'r', 'b', 'a', 'g', 'e'},
                          "JPEG picture header cannot be read (the header is cut short)"));
    // Errors are matched as substrings, so this one stops at "(truncated" and leaves the rest of
    // the reader's detail free.
    all.push_back(refused("GIF signature only", {'G', 'I', 'F', '8', '9', 'a', 1},
                          "GIF picture header cannot be read (truncated"));
    all.push_back(refused("bitmap mark, then garbage", {'B', 'M', 'g', 'a', 'r', 'b', 'a', 'g', 'e'},
                          "bitmap picture header cannot be read (truncated"));
    // Headers claiming too many pixels: refused before decoding
    all.push_back(refused("PNG wider than allowed", png_sized(16385, 10), "at most 16384 on a side"));
    // 5000 x 5000 x 4 is 100,000,000 bytes, past 64 MiB (67,108,864), while each side stays under
    // 16384.
    all.push_back(refused("PNG with too many pixels", png_sized(5000, 5000), "more than 64 MiB once decoded"));
    all.push_back(refused("JPEG taller than allowed", jpeg_sized(10, 20000), "at most 16384 on a side"));
    all.push_back(refused("JPEG with too many pixels", jpeg_sized(8000, 8000), "more than 64 MiB once decoded"));
    all.push_back(refused("GIF wider than allowed", gif_sized(40000, 16), "at most 16384 on a side"));
    all.push_back(refused("GIF with too many pixels", gif_sized(9000, 9000), "more than 64 MiB once decoded"));
    all.push_back(refused("bitmap wider than allowed", bitmap_sized(16385, 16), "at most 16384 on a side"));
    // 4097 x 4097 x 4 = 67,141,636 bytes, only 32,772 over 64 MiB, which tests the pixel limit
    // close to its edge.
    all.push_back(refused("bitmap with too many pixels", bitmap_sized(4097, 4097), "more than 64 MiB once decoded"));
    // A height of 0 in the frame header must be refused, not read as an empty picture.
    all.push_back(refused("JPEG of no pixels", jpeg_sized(16, 0), "the picture has no pixels"));
    // Cut short, or damaged past the header
    const std::vector<uint8_t> png = bytes(picture_samples::png_palette_transparency());
    all.push_back(refused("PNG cut in its image data", cut(png, png.size() - 20),
                          "PNG chunk runs past the end of the picture"));
    // 33 bytes are the signature (8) and the whole header chunk (4 + 4 + 13 + 4), so the header
    // reads but no image data follows.
    all.push_back(refused("PNG cut after its header", cut(png, 33), "PNG picture cannot be decoded"));
    std::vector<uint8_t> gif_outside = bytes(picture_samples::gif_frame_part());
    // Descriptor +1 is the frame's left edge; moving the 8-wide frame to x 9 makes it end at 17.
    put_le16(gif_outside, gif_frame(gif_outside) + 1, 9);  // 9 + 8 > 16
    all.push_back(refused("GIF frame reaching past the canvas", gif_outside,
                          "GIF picture header cannot be read (the first frame lies outside the picture)"));
    std::vector<uint8_t> gif_empty = bytes(picture_samples::gif_transparent());
    // Keeps everything before the first image descriptor, then adds the trailer 0x3B, which leaves
    // a GIF that ends before any frame.
    gif_empty.resize(gif_frame(gif_empty));
    gif_empty.push_back(0x3B);
    all.push_back(refused("GIF without a frame", gif_empty, "GIF picture header cannot be read (the picture holds no image)"));
    std::vector<uint8_t> run_length = picture_samples::bitmap({.bits = 8});
    // Byte 30 is the info header's compression field, and 1 there is 8-bit run-length coding.
    run_length[30] = 1;
    all.push_back(refused("run-length coded bitmap", run_length,
                          "bitmap picture header cannot be read (run-length coded bitmaps are not read)"));
    std::vector<uint8_t> arithmetic = bytes(picture_samples::jpeg_baseline());
    // Changes the frame marker byte from C0 to C9, a sequential arithmetic-coded frame, and leaves
    // every other byte as it was.
    arithmetic[jpeg_segment(arithmetic, 0xC0) + 1] = 0xC9;
    all.push_back(refused("JPEG with arithmetic coding", arithmetic,
                          "JPEG picture header cannot be read (the picture uses a coding other than Huffman coding)"));

#if !defined(_WIN32)
    // Our own bitmap reader, and what the Linux decoders do with pictures
    // cut short (the Windows Imaging Component has its own ways).
    all.push_back(decoded("bitmap 32 bits with its fourth byte as alpha", picture_samples::bitmap({.bits = 32, .alpha = 7}),
                          quarters({230, 40, 40, 7}, {40, 200, 60, 7}, {40, 60, 220, 7}, {240, 240, 240, 7})));
    std::vector<uint8_t> bitmap = picture_samples::bitmap({});
    // A 16-pixel 24-bit row is 48 bytes with no padding, so 16 * 3 * 8 = 384 bytes is eight rows.
    // Rows are stored bottom-up, so dropping the last eight loses the top half, which is expected
    // as opaque black.
    all.push_back(decoded("bitmap missing its top rows", cut(bitmap, bitmap.size() - 16 * 3 * 8),
                          quarters(kBlack, kBlack, kBlue, kWhite)));
    std::vector<uint8_t> jpeg = bytes(picture_samples::jpeg_baseline());
    // The detail in parentheses is libjpeg's own message, one reason this case runs only off
    // Windows.
    all.push_back(refused("JPEG cut in its image data", cut(jpeg, jpeg.size() - 40),
                          "JPEG picture cannot be decoded (Premature end of JPEG file)"));
    // Two bytes are dropped from the end, and the frame is still expected whole.
    all.push_back(decoded("GIF cut after its frame's data", cut(bytes(picture_samples::gif_transparent()),
                                                                 bytes(picture_samples::gif_transparent()).size() - 2),
                          quarters(kRed, kGreen, kClear, kWhite)));
#endif
    return all;
}

// Each case is named in the failure trace. For pictures that decode, picture_info must agree with
// decode_picture on width, height and kind; for refusals, only decode_picture's message is
// checked.
TEST(PictureDecoder, ReadsEveryFormatAndRefusesWhatItCannotShow) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const auto picture = decode_picture(c.bytes);
        const auto info = picture_info(c.bytes);
        if (!c.error.empty()) {
            // gtest evaluates the streamed dimensions only when the assertion fails, that is, when
            // a picture is present.
            ASSERT_FALSE(picture) << "decoded " << picture->width << " x " << picture->height;
            EXPECT_NE(picture.error().message.find(c.error), std::string::npos) << picture.error().message;
            continue;
        }
        ASSERT_TRUE(picture) << picture.error().message;
        ASSERT_TRUE(info) << info.error().message;
        EXPECT_EQ(picture->width, c.width);
        EXPECT_EQ(picture->height, c.height);
        EXPECT_EQ(info->width, c.width);
        EXPECT_EQ(info->height, c.height);
        EXPECT_EQ(picture->kind, info->kind);
        // Four bytes a pixel with packed rows: 16 x 16 gives 1024 bytes.
        ASSERT_EQ(picture->rgba.size(), size_t{c.width} * c.height * 4);
        for (const Probe& probe : c.probes) {
            // Row-major RGBA: probe (12, 3) in a 16-wide picture starts at (3 * 16 + 12) * 4 =
            // 240.
            const uint8_t* pixel = &picture->rgba[(size_t{probe.y} * c.width + probe.x) * 4];
            const uint8_t want[4] = {probe.colour.r, probe.colour.g, probe.colour.b, probe.colour.a};
            for (size_t i = 0; i < 4; ++i) {
                EXPECT_NEAR(pixel[i], want[i], c.tolerance)
                    << "pixel (" << probe.x << ", " << probe.y << ") channel " << i;
            }
        }
    }
}

#if !defined(_WIN32)
// A progressive JPEG is decoded scan by scan over the whole picture; one
// that declares a great many scans is refused at the limit.
TEST(PictureDecoder, JpegWithTooManyScansIsRefused) {
    // The sample is taken to end with the end-of-image marker FF D9 in its last two bytes.
    std::vector<uint8_t> picture = bytes(picture_samples::jpeg_progressive());
    // The last scan, from its header to the end marker, over and over.
    size_t last = 0;
    for (size_t at = 2; at + 1 < picture.size(); ++at) {
        if (picture[at] == 0xFF && picture[at + 1] == 0xDA) last = at;
    }
    ASSERT_GT(last, 0u);
    // The copy runs from the last scan's FF DA marker up to, but not including, the final FF D9.
    const std::vector<uint8_t> scan(picture.begin() + static_cast<std::ptrdiff_t>(last), picture.end() - 2);
    picture.resize(picture.size() - 2);
    // 600 more copies put the scan count past 500, whatever the sample's own count is.
    for (int i = 0; i < 600; ++i) picture.insert(picture.end(), scan.begin(), scan.end());
    // Restoring the end marker leaves the scan count, not a cut-short file, as the cause of the
    // refusal.
    picture.push_back(0xFF);
    picture.push_back(0xD9);
    const auto decoded = decode_picture(picture);
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.error().message, "JPEG picture cannot be decoded (more than 500 scans)");
}
#endif

}  // namespace
}  // namespace brindle
