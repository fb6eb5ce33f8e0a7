// Compares two PNG pictures of the same size pixel by pixel: a pixel
// differs when any of its channels differs by more than LEVELS; the
// pictures match when at most PERCENT of the pixels differ.
//   brindle-png-compare A.png B.png [LEVELS [PERCENT]]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gui/picture.h"

namespace {

bool Load(const char* path, brindle::gui::Bitmap& out) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto picture = brindle::gui::Picture::Decode(bytes);
    if (!picture) {
        std::fprintf(stderr, "brindle-png-compare: %s: %s\n", path, picture.error().message.c_str());
        return false;
    }
    out = picture->Pixels();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 5) {
        std::fprintf(stderr, "usage: brindle-png-compare A.png B.png [LEVELS [PERCENT]]\n");
        return 2;
    }
    const int levels = argc > 3 ? std::atoi(argv[3]) : 4;
    const double percent = argc > 4 ? std::atof(argv[4]) : 2.0;
    brindle::gui::Bitmap a, b;
    if (!Load(argv[1], a) || !Load(argv[2], b)) return 2;
    if (a.Width() != b.Width() || a.Height() != b.Height()) {
        std::printf("sizes differ: %dx%d and %dx%d\n", a.Width(), a.Height(), b.Width(), b.Height());
        return 1;
    }
    const std::vector<uint8_t> pa = a.ToStraightRgba(), pb = b.ToStraightRgba();
    size_t differing = 0;
    int worst = 0;
    for (size_t i = 0; i < pa.size(); i += 4) {
        int most = 0;
        for (size_t c = 0; c < 4; ++c) most = std::max(most, std::abs(int{pa[i + c]} - int{pb[i + c]}));
        worst = std::max(worst, most);
        if (most > levels) ++differing;
    }
    const size_t pixels = pa.size() / 4;
    const double share = pixels ? 100.0 * static_cast<double>(differing) / static_cast<double>(pixels) : 0.0;
    std::printf("%zu of %zu pixels differ by more than %d levels (%.3f%%; largest difference %d)\n", differing,
                pixels, levels, share, worst);
    return share <= percent ? 0 : 1;
}
