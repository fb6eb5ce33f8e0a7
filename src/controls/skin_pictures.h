#pragma once
// The project's own skin pictures, drawn in code: the default look of the
// skinned controls, used by the tests and written to assets/skins by the
// skin generator (tests/controls/generate_skins.cpp).

#include <string_view>

#include "gui/picture.h"

namespace brindle::controls::skins {

struct StechButtonSkin {
    gui::Picture left, center, right;
    gui::Picture leftMouse, centerMouse, rightMouse;
};

// Caps 8 x 24 and a 2 x 24 middle, normal and mouse looks.
StechButtonSkin StechButton();
// Six 13 x 12 frames stacked: normal, checked, hover, hover checked,
// disabled, disabled checked.
gui::Picture CheckBox();
// Four 22 x 22 frames side by side: normal, hover, pressed, disabled.
gui::Picture ArrowButton(bool up);
// The slider's 6 x 16 track and its thumb of two 12 x 20 frames.
gui::Picture SliderTrack();
gui::Picture SliderThumb();
// A progress bar's background (width x 14) and its 4 x 10 fill.
gui::Picture ProgressBackground(int width);
gui::Picture ProgressFill();

// The language picker's flag for a language name ("RU", "EN", "DE", in any
// case): 24 x 16, opaque. Unknown names give an empty picture.
inline constexpr int kFlagWidth = 24;
inline constexpr int kFlagHeight = 16;
gui::Picture MakeFlagPicture(std::u16string_view lang_name);

}  // namespace brindle::controls::skins
