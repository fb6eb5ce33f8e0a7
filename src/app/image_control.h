#pragma once
// TImage: a control that shows a picture, as the window designs use for
// backgrounds, frame pieces and screenshots. With AutoSize it takes the
// picture's size; with Stretch the picture fills the control; with Center
// an unstretched picture sits in the middle.

#include "gui/control.h"
#include "gui/picture.h"

namespace brindle {

class TImage : public gui::Control {
public:
    explicit TImage(gui::Control* parent) : gui::Control(parent) {}

    const gui::Picture& Picture() const { return picture_; }
    void SetPicture(const gui::Picture& picture);
    bool AutoSize() const { return autoSize_; }
    // Switching it on sizes the control to the picture at once.
    void SetAutoSize(bool value);
    bool Stretch = false;
    bool Center = false;

protected:
    void Paint(gui::Canvas& canvas) override;

private:
    void SizeToPicture();

    gui::Picture picture_;
    bool autoSize_ = false;
};

}  // namespace brindle
