#pragma once
// A language's flag in the picker: the picture scaled, keeping its shape,
// to fit the control and centred in it; nothing else is painted, so the
// picker's background shows around it.

#include "gui/control.h"
#include "gui/picture.h"

namespace brindle {

class LangFlagImage : public gui::Control {
public:
    explicit LangFlagImage(gui::Control* parent);

    const gui::Picture& Picture() const { return picture_; }
    void SetPicture(gui::Picture picture);

    // Where the picture lands, in the control's coordinates (empty without
    // a picture).
    gui::Rect PictureRect() const;

protected:
    void Paint(gui::Canvas& canvas) override;

private:
    gui::Picture picture_;
};

}  // namespace brindle
