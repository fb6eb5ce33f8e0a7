/*
 * Builds the shared test harness, pictures made in code, and the golden-image check. A harness
 * constructs its form from the timers and typeface declared before it, then attaches the headless
 * back end and shows the form. MatchesGolden either rewrites the PNG for a named image or compares
 * the bitmap with it channel by channel.
 */
#include "gui/gui_test_support.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "gui/png_encoder.h"

namespace brindle::gui::test {

// Attaching and showing here means each test starts with a visible form whose window already has
// the form's size.
GuiHarness::GuiHarness(int width, int height) : form(GuiContext{timers, *face}, width, height) {
    form.SetBackend(&backend);
    form.Show();
}

Picture Solid(int width, int height, TColor color) { return Picture(Bitmap(width, height, FromTColor(color))); }

// Lays out the frames side by side, or stacked when `vertical` is set. For example, 4×4 frames
// with three colours make a 12×4 bitmap, where colour i fills x 4i to 4i+3.
Picture Strip(int frame_width, int frame_height, std::initializer_list<TColor> colors, bool vertical) {
    const int n = static_cast<int>(colors.size());
    Bitmap b(vertical ? frame_width : frame_width * n, vertical ? frame_height * n : frame_height);
    int i = 0;
    for (TColor c : colors) {
        for (int y = 0; y < frame_height; ++y)
            for (int x = 0; x < frame_width; ++x)
                b.Set(vertical ? x : x + i * frame_width, vertical ? y + i * frame_height : y, FromTColor(c));
        ++i;
    }
    return Picture(std::move(b));
}

::testing::AssertionResult MatchesGolden(const Bitmap& bitmap, const std::string& dir, const std::string& name,
                                         int tolerance) {
    const std::string path = dir + "/" + name + ".png";
    const char* update = std::getenv("BRINDLE_UPDATE_GOLDEN");
    // Only the exact value "1" switches to rewriting. In that mode the comparison is skipped and
    // success means only that the file was written.
    if (update && std::string(update) == "1") {
        const std::vector<uint8_t> png = EncodePng(bitmap);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        if (!out) return ::testing::AssertionFailure() << "cannot write " << path;
        return ::testing::AssertionSuccess();
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return ::testing::AssertionFailure() << "no golden image " << path << " (BRINDLE_UPDATE_GOLDEN=1 writes it)";
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto golden = Picture::Decode(bytes);
    // On a failed decode, the decoder's error message is reported with the path.
    if (!golden) return ::testing::AssertionFailure() << path << ": " << golden.error().message;
    const Bitmap& want = golden->Pixels();
    if (want.Width() != bitmap.Width() || want.Height() != bitmap.Height())
        return ::testing::AssertionFailure() << name << ": size " << bitmap.Width() << "x" << bitmap.Height()
                                             << ", golden " << want.Width() << "x" << want.Height();
    // Compared as the PNG holds them: straight colours.
    const std::vector<uint8_t> got = bitmap.ToStraightRgba();
    const std::vector<uint8_t> exp = want.ToStraightRgba();
    int bad = 0;
    size_t first = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        // `bad` counts channel values off by more than `tolerance`. `first` keeps the pixel index
        // of the first one, which is the byte index divided by 4.
        if (std::abs(int(got[i]) - int(exp[i])) > tolerance) {
            if (bad++ == 0) first = i / 4;
        }
    }
    if (bad == 0) return ::testing::AssertionSuccess();
    const int w = bitmap.Width();
    // Turns the pixel index into x,y: for width 96, index 100 is at (4, 1).
    return ::testing::AssertionFailure() << name << ": " << bad << " channel values differ, first at ("
                                         << static_cast<int>(first) % w << ", " << static_cast<int>(first) / w << ")";
}

}  // namespace brindle::gui::test
