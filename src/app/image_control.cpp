/*
 * Keeps the control's picture and resizes the control to it when AutoSize is on. It paints the
 * picture stretched, else centred, else at the top-left, in that order of preference.
 */
#include "app/image_control.h"

#include "gui/canvas.h"

namespace brindle {

void TImage::SetPicture(const gui::Picture& picture) {
    picture_ = picture;
    if (autoSize_) SizeToPicture();
    Invalidate();
}

void TImage::SetAutoSize(bool value) {
    autoSize_ = value;
    if (autoSize_) SizeToPicture();
}

void TImage::SizeToPicture() {
    if (picture_.Empty()) return;
    SetBounds(Left(), Top(), picture_.Width(), picture_.Height());
}

void TImage::Paint(gui::Canvas& canvas) {
    if (picture_.Empty()) return;
    if (Stretch) {
        canvas.Stretch(picture_, ClientRect());
    } else if (Center) {
        // A picture larger than the control gets negative offsets: 100 wide in an 80-wide control
        // draws at x = -10.
        canvas.Draw(picture_, (Width() - picture_.Width()) / 2, (Height() - picture_.Height()) / 2);
    } else {
        canvas.Draw(picture_, 0, 0);
    }
}

}  // namespace brindle
