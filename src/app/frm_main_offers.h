#pragma once
// One line of the partner-offers page: a check box and its label, made for
// one check box of one slide the SDK handed out.

#include "controls/VelaCheckBox.h"
#include "controls/VelaLabelColor.h"
#include "gui/color.h"

namespace brindle {

// Colours of an offer's label (0x00BBGGRR).
namespace offer_colors {
inline constexpr gui::TColor kLocked = 0x808080;       // 128, 128, 128 (full mode)
inline constexpr gui::TColor kSelectable = 0xACACAC;   // 172, 172, 172 (custom mode)
inline constexpr gui::TColor kHover = 0xC4C4C4;        // 196, 196, 196
}  // namespace offer_colors

struct TchkItem {
    TchkItem(gui::Control* parent, int slide, int box, int position)
        : chk(parent), lbl(parent), Slide(slide), Box(box), Position(position) {}

    controls::VelaCheckBox chk;
    controls::VelaLabelColor lbl;
    // Where the line's choice goes: the slide and the check box within it.
    int Slide = 0;
    int Box = 0;
    // The line's place in the window's list of lines.
    int Position = 0;
    // Shown on the offers page and handed to the SDK as the player left it.
    // A suppressed line, or one without room above the install button, is
    // never shown and never chosen.
    bool Offered = false;
};

}  // namespace brindle
