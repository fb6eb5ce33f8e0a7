// Compares two PNG pictures pixel by pixel: a pixel differs when any of its
// channels differs by more than LEVELS; the pictures match when at most
// PERCENT of the pixels differ.
//   brindle-png-compare [--at X,Y] [--area L,T,W,H] [--opaque] A.png B.png [LEVELS [PERCENT]]
// Without --at the pictures must have the same size. With --at X,Y, B is
// compared with the area of A whose top-left corner is at X,Y (A being a
// capture of the whole screen, B one window); the area must lie inside A.
// --area compares only that rectangle of B (and the same part of A), so
// that a small part that tells two pages apart is not lost in the share of
// a whole window.
// --opaque compares the colours as a screen without a compositor shows
// them: each pixel over black, alpha left out (a screen capture has none).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "gui/picture.h"

namespace {

using brindle::gui::Bitmap;
using brindle::gui::Pixel;

constexpr const char* kUsage =
    "usage: brindle-png-compare [--at X,Y] [--area L,T,W,H] [--opaque] A.png B.png [LEVELS [PERCENT]]\n";

bool Load(const char* path, Bitmap& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "brindle-png-compare: cannot read %s\n", path);
        return false;
    }
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto picture = brindle::gui::Picture::Decode(bytes);
    if (!picture) {
        std::fprintf(stderr, "brindle-png-compare: %s: %s\n", path, picture.error().message.c_str());
        return false;
    }
    out = picture->Pixels();
    return true;
}

// A whole number from the start of `text`, which must be followed by `end`
// (0 for the end of the text).
bool ParseInt(const char*& text, char end, int& value) {
    char* stop = nullptr;
    const long parsed = std::strtol(text, &stop, 10);
    if (stop == text || *stop != end || parsed < 0 || parsed > Bitmap::kMaxSide) return false;
    value = static_cast<int>(parsed);
    text = end ? stop + 1 : stop;
    return true;
}

// The channels compared for pixel `i` of a picture: straight R, G, B, A,
// or, for --opaque, the premultiplied colour (the pixel over black) and no
// alpha.
void Channels(const Bitmap& picture, const std::vector<uint8_t>& straight, size_t i, bool opaque, int out[4]) {
    using namespace brindle::gui;
    if (opaque) {
        const Pixel p = picture.Pixels()[i];
        out[0] = PixelR(p), out[1] = PixelG(p), out[2] = PixelB(p), out[3] = 0;
        return;
    }
    for (size_t c = 0; c < 4; ++c) out[c] = straight[i * 4 + c];
}

}  // namespace

int main(int argc, char** argv) {
    int atX = 0, atY = 0;
    int areaL = 0, areaT = 0, areaW = -1, areaH = -1;  // -1: all of B
    bool at = false, opaque = false;
    std::vector<const char*> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--at" && i + 1 < argc) {
            const char* text = argv[++i];
            if (!ParseInt(text, ',', atX) || !ParseInt(text, '\0', atY)) {
                std::fprintf(stderr, "brindle-png-compare: --at wants X,Y (whole numbers, not negative)\n");
                return 2;
            }
            at = true;
        } else if (arg == "--area" && i + 1 < argc) {
            const char* text = argv[++i];
            if (!ParseInt(text, ',', areaL) || !ParseInt(text, ',', areaT) || !ParseInt(text, ',', areaW) ||
                !ParseInt(text, '\0', areaH)) {
                std::fprintf(stderr, "brindle-png-compare: --area wants L,T,W,H (whole numbers, not negative)\n");
                return 2;
            }
        } else if (arg == "--opaque") {
            opaque = true;
        } else if (arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg.starts_with("--")) {
            std::fprintf(stderr, "brindle-png-compare: unknown option or missing value: %s\n%s", argv[i], kUsage);
            return 2;
        } else {
            positional.push_back(argv[i]);
        }
    }
    if (positional.size() < 2 || positional.size() > 4) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const int levels = positional.size() > 2 ? std::atoi(positional[2]) : 4;
    const double percent = positional.size() > 3 ? std::atof(positional[3]) : 2.0;
    Bitmap a, b;
    if (!Load(positional[0], a) || !Load(positional[1], b)) return 2;
    if (!at && (a.Width() != b.Width() || a.Height() != b.Height())) {
        std::printf("sizes differ: %dx%d and %dx%d\n", a.Width(), a.Height(), b.Width(), b.Height());
        return 1;
    }
    // Widened, so that an offset near the side limit cannot overflow.
    if (int64_t{atX} + b.Width() > a.Width() || int64_t{atY} + b.Height() > a.Height()) {
        std::printf("the %dx%d picture at %d,%d does not fit inside the %dx%d one\n", b.Width(), b.Height(), atX,
                    atY, a.Width(), a.Height());
        return 1;
    }
    if (areaW < 0) areaW = b.Width(), areaH = b.Height();
    if (int64_t{areaL} + areaW > b.Width() || int64_t{areaT} + areaH > b.Height()) {
        std::printf("the area %dx%d at %d,%d does not fit inside the %dx%d picture\n", areaW, areaH, areaL, areaT,
                    b.Width(), b.Height());
        return 1;
    }
    const std::vector<uint8_t> straightA = opaque ? std::vector<uint8_t>{} : a.ToStraightRgba();
    const std::vector<uint8_t> straightB = opaque ? std::vector<uint8_t>{} : b.ToStraightRgba();
    size_t differing = 0;
    int worst = 0;
    for (int y = areaT; y < areaT + areaH; ++y) {
        for (int x = areaL; x < areaL + areaW; ++x) {
            int ca[4], cb[4];
            Channels(a, straightA, static_cast<size_t>(atY + y) * static_cast<size_t>(a.Width()) + static_cast<size_t>(atX + x),
                     opaque, ca);
            Channels(b, straightB, static_cast<size_t>(y) * static_cast<size_t>(b.Width()) + static_cast<size_t>(x),
                     opaque, cb);
            int most = 0;
            for (int c = 0; c < 4; ++c) most = std::max(most, std::abs(ca[c] - cb[c]));
            worst = std::max(worst, most);
            if (most > levels) ++differing;
        }
    }
    const size_t pixels = static_cast<size_t>(areaW) * static_cast<size_t>(areaH);
    const double share = pixels ? 100.0 * static_cast<double>(differing) / static_cast<double>(pixels) : 0.0;
    std::printf("%zu of %zu pixels differ by more than %d levels (%.3f%%; largest difference %d)\n", differing,
                pixels, levels, share, worst);
    return share <= percent ? 0 : 1;
}
