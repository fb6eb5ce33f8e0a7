/*
 * Keeps one picture and paints it stretched over the control's client area, asking for a repaint
 * whenever it is replaced.
 */
#include "picture_view.h"

#include "gui/canvas.h"

namespace brindle::gallery {

void PictureView::SetPicture(gui::Picture picture) {
    picture_ = std::move(picture);
    Invalidate();
}

void PictureView::Paint(gui::Canvas& canvas) { canvas.Stretch(picture_, ClientRect()); }

}  // namespace brindle::gallery
