/*
 * Holds a flag picture and paints it at the largest size that keeps its shape and fits the
 * control, centred; without a picture, or in an empty control, nothing is painted.
 */
#include "app/lang_flag_image.h"

namespace brindle {

LangFlagImage::LangFlagImage(gui::Control* parent) : gui::Control(parent) {}

void LangFlagImage::SetPicture(gui::Picture picture) {
    picture_ = std::move(picture);
    Invalidate();
}

gui::Rect LangFlagImage::PictureRect() const {
    if (picture_.Empty() || Width() <= 0 || Height() <= 0) return {};
    // The larger side that still fits: compare width/pw with height/ph
    // without rounding.
    int w = Width();
    int h = Height();
    // For a 100x50 control and a 40x30 picture, 100*30 > 50*40, so the height limits: w = 50*40/30
    // = 66, h = 50, placed at left 17, top 0.
    if (static_cast<long long>(Width()) * picture_.Height() > static_cast<long long>(Height()) * picture_.Width()) {
        w = static_cast<int>(static_cast<long long>(Height()) * picture_.Width() / picture_.Height());
    } else {
        h = static_cast<int>(static_cast<long long>(Width()) * picture_.Height() / picture_.Width());
    }
    // Rounding can bring a side down to zero in a very thin control; at least one pixel keeps the
    // rectangle non-empty, so Paint still draws.
    w = std::max(w, 1);
    h = std::max(h, 1);
    return gui::Rect::FromSize((Width() - w) / 2, (Height() - h) / 2, w, h);
}

void LangFlagImage::Paint(gui::Canvas& canvas) {
    const gui::Rect dest = PictureRect();
    if (!dest.Empty()) canvas.Stretch(picture_, dest);
}

}  // namespace brindle
