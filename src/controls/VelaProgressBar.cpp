/*
 * Draws a horizontal bar from pictures: the background first, then the fill, either stretched into
 * the filled rect or built from a stretched centre and left and right end pictures. Each setter
 * stores its value and requests a repaint.
 */
#include "controls/VelaProgressBar.h"

#include <algorithm>

namespace brindle::controls {

VelaProgressBar::VelaProgressBar(gui::Control* parent) : gui::Control(parent) { SetBounds(0, 0, 150, 20); }

void VelaProgressBar::Set(gui::Picture& slot, const gui::Picture& value) {
    slot = value;
    Invalidate();
}

void VelaProgressBar::SetTopBottomMargin(int value) {
    topBottomMargin_ = value;
    Invalidate();
}

void VelaProgressBar::SetLeftRightMargin(int value) {
    leftRightMargin_ = std::max(0, value);
    Invalidate();
}

void VelaProgressBar::SetDrawOrientation(TDrawOrientation value) {
    orientation_ = value;
    Invalidate();
}

void VelaProgressBar::SetDrawStyle(TDrawStyle value) {
    drawStyle_ = value;
    Invalidate();
}

void VelaProgressBar::SetPosition(int value) {
    // At most Max, and never below 0 (a negative fill has no meaning).
    position_ = std::max(0, std::min(value, max_));
    Invalidate();
}

void VelaProgressBar::SetMax(int value) {
    // Zero becomes 1 so that FilledWidth never divides by zero.
    max_ = value == 0 ? 1 : value;
    Invalidate();
}

void VelaProgressBar::SetProgressImage(const gui::Picture& value) {
    progressImage_ = value;
    progressImage_.SetTransparent(true);
    Invalidate();
}

void VelaProgressBar::SetBackgroundImage(const gui::Picture& value) {
    backgroundImage_ = value;
    backgroundImage_.SetTransparent(true);
    if (!value.Empty()) SetWidth(value.Width());
    Invalidate();
}

void VelaProgressBar::Paint(gui::Canvas& canvas) {
    canvas.Draw(backgroundImage_, 0, 0);
    // Vertical orientation, or no fill picture, shows only the background.
    if (progressImage_.Empty() || orientation_ != TDrawOrientation::pdoHorizontal) return;
    // Half the side margin is taken at each end. For example, width 150, margin 10, position 50 of
    // 100: FilledWidth is 140 * 50 / 100 = 70 and the rect spans 5 to 65.
    const gui::Rect rect{leftRightMargin_ / 2, topBottomMargin_, FilledWidth() - leftRightMargin_ / 2,
                         Height() - topBottomMargin_};
    if (drawStyle_ == TDrawStyle::dsStretch) {
        canvas.Stretch(progressImage_, rect);
    } else {
        // The centre is inset 6 px at each side. The end pictures sit at the left edge and flush
        // with the background's right edge, not with the fill.
        canvas.Stretch(centerImage_, {rect.left + 6, rect.top, rect.right - 6, rect.bottom});
        canvas.Draw(leftImage_, 0, 0);
        canvas.Draw(rightImage_, backgroundImage_.Width() - rightImage_.Width(), 0);
    }
}

}  // namespace brindle::controls
