// Writes the project's own skin pictures (drawn in code by
// controls/skin_pictures.cpp) as PNG files into a folder:
//   build/linux/tests/controls/generate_skins assets/skins
#include <cstdio>
#include <fstream>
#include <string>

#include "controls/skin_pictures.h"
#include "gui/png_encoder.h"

namespace {

// Encodes the picture's pixels as PNG and writes them in binary to folder/name.png. It reports on
// stderr and returns false when the stream has failed, which includes a file that could not be
// opened.
bool Write(const std::string& folder, const std::string& name, const brindle::gui::Picture& picture) {
    const auto png = brindle::gui::EncodePng(picture.Pixels());
    std::ofstream out(folder + "/" + name + ".png", std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    if (!out) std::fprintf(stderr, "generate_skins: cannot write %s/%s.png\n", folder.c_str(), name.c_str());
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    // A missing or extra argument prints the usage and exits with 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: generate_skins FOLDER\n");
        return 2;
    }
    using namespace brindle::controls::skins;
    const std::string folder = argv[1];
    const auto button = StechButton();
    // The && chain stops at the first failed write, so no later file is attempted and the program
    // exits with 1.
    bool ok = Write(folder, "button_left", button.left) && Write(folder, "button_center", button.center) &&
              Write(folder, "button_right", button.right) && Write(folder, "button_left_mouse", button.leftMouse) &&
              Write(folder, "button_center_mouse", button.centerMouse) &&
              Write(folder, "button_right_mouse", button.rightMouse) && Write(folder, "checkbox", CheckBox()) &&
              Write(folder, "arrow_up", ArrowButton(true)) && Write(folder, "arrow_down", ArrowButton(false)) &&
              Write(folder, "slider_track", SliderTrack()) && Write(folder, "slider_thumb", SliderThumb()) &&
              Write(folder, "progress_background", ProgressBackground(241)) &&
              Write(folder, "progress_fill", ProgressFill()) && Write(folder, "flag_ru", MakeFlagPicture(u"RU")) &&
              Write(folder, "flag_en", MakeFlagPicture(u"EN")) && Write(folder, "flag_de", MakeFlagPicture(u"DE"));
    return ok ? 0 : 1;
}
