/*
 * A label whose font colour swaps on hover: MouseEnter applies fontColorMouse_, and MouseLeave
 * restores fontColor_.
 */
#include "controls/VelaLabelColor.h"

namespace brindle::controls {

// Changes only the shown font, not the stored fontColor_.
void VelaLabelColor::SetFontColorNow(gui::TColor value) {
    gui::Font font = GetFont();
    font.Color = value;
    SetFont(font);
}

void VelaLabelColor::SetFontColor(gui::TColor value) {
    fontColor_ = value;
    SetFontColorNow(value);
}

void VelaLabelColor::MouseEnter() {
    gui::TLabel::MouseEnter();
    SetFontColorNow(fontColorMouse_);
}

void VelaLabelColor::MouseLeave() {
    gui::TLabel::MouseLeave();
    SetFontColorNow(fontColor_);
}

}  // namespace brindle::controls
