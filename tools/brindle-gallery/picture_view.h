#pragma once
// A picture shown stretched over the control (the gallery's flags and
// hint box).

#include "gui/control.h"
#include "gui/picture.h"

namespace brindle::gallery {

class PictureView : public gui::Control {
public:
    explicit PictureView(gui::Control* parent) : gui::Control(parent) {}
    void SetPicture(gui::Picture picture);

protected:
    void Paint(gui::Canvas& canvas) override;

private:
    gui::Picture picture_;
};

}  // namespace brindle::gallery
