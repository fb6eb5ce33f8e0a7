#pragma once
// A label whose text takes another colour while the pointer is over it.

#include "gui/label.h"

namespace brindle::controls {

class VelaLabelColor : public gui::TLabel {
public:
    explicit VelaLabelColor(gui::Control* parent) : gui::TLabel(parent) {}

    gui::TColor FontColor() const { return fontColor_; }
    void SetFontColor(gui::TColor value);
    gui::TColor FontColorMouse() const { return fontColorMouse_; }
    void SetFontColorMouse(gui::TColor value) { fontColorMouse_ = value; }

    void MouseEnter() override;
    void MouseLeave() override;

private:
    void SetFontColorNow(gui::TColor value);

    gui::TColor fontColor_ = 0;
    gui::TColor fontColorMouse_ = 0;
};

}  // namespace brindle::controls
