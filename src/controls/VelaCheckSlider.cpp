/*
 * Lays out and draws a two-part switch from picture pieces and keeps its size fitted to the pieces
 * and captions. Paint calls UpdateSize first, then draws each part piece by piece, choosing the
 * inner and centre pieces by position_ and mouseOther_. MouseDown picks the side under the pointer
 * and remembers the earlier side in atPress_; Click compares the two.
 */
#include "controls/VelaCheckSlider.h"

#include <algorithm>

#include "controls/keep_place.h"

namespace brindle::controls {

VelaCheckSlider::VelaCheckSlider(gui::Control* parent) : gui::Control(parent) { SetBounds(0, 0, 100, 20); }

void VelaCheckSlider::SetTextMargin(int value) {
    textMargin_ = std::max(0, value);
    Invalidate();
}

void VelaCheckSlider::SetEnabledPosition(TEnabledPosition value) {
    position_ = value;
    Invalidate();
}

void VelaCheckSlider::SetCaptionLeft(std::u16string value) {
    captionLeft_ = std::move(value);
    Invalidate();
}

void VelaCheckSlider::SetCaptionRight(std::u16string value) {
    captionRight_ = std::move(value);
    Invalidate();
}

// The centre is as wide as the text plus a margin on each side: a 50-pixel caption with margin 4
// gives 58.
int VelaCheckSlider::CenterWidth(const std::u16string& caption) { return TextWidth(caption) + 2 * textMargin_; }

gui::Rect VelaCheckSlider::LeftPartRect() {
    // The inner slot takes the wider of the selected and unselected inner pieces. This keeps the
    // left part's width, and the point where the right part starts, the same when the selection
    // flips.
    return {0, 0, LEnabled1.Width() + CenterWidth(captionLeft_) + std::max(LEnabled2.Width(), LDisable2.Width()),
            Height()};
}

void VelaCheckSlider::UpdateSize() {
    const int old_width = Width();
    const int height = std::max({LEnabled1.Height(), REnabled1.Height(), TextHeight()});
    const int width = LeftPartRect().Width() + std::max(REnabled2.Width(), RDisable1.Width()) +
                      CenterWidth(captionRight_) + REnabled1.Width();
    SetBounds(Left(), Top(), width, height);
    if (Width() != old_width) KeepPlace(*this, AlignPosition, old_width);
}

void VelaCheckSlider::Paint(gui::Canvas& canvas) {
    // Sizing here picks up caption, margin and piece changes, whose setters only invalidate.
    UpdateSize();
    const bool left_on = position_ == TEnabledPosition::epLeft;
    const int h = Height();
    const gui::Font& font = GetFont();
    const int text_y = h / 2 - canvas.TextHeight(font) / 2;
    // Left part: outer end, centre, inner end.
    int x = 0;
    canvas.Stretch(LEnabled1, {x, 0, x + LEnabled1.Width(), h});
    x += LEnabled1.Width();
    const int left_center = CenterWidth(captionLeft_);
    const gui::Picture& lc = left_on ? LEnabledCenter : (mouseOther_ ? DisableCenterMouse : DisableCenter);
    canvas.Stretch(lc, {x, 0, x + left_center, h});
    canvas.TextOut(font, x + textMargin_, text_y, captionLeft_);
    x += left_center;
    const gui::Picture& li = left_on ? LEnabled2 : (mouseOther_ ? LDisableMouse2 : LDisable2);
    canvas.Stretch(li, {x, 0, x + li.Width(), h});
    // Jumping to the part's right edge leaves a gap when the inner piece drawn is narrower than
    // its slot.
    x = LeftPartRect().right;
    // Right part: inner end, centre, outer end.
    const gui::Picture& ri = !left_on ? REnabled2 : (mouseOther_ ? RDisableMouse1 : RDisable1);
    canvas.Stretch(ri, {x, 0, x + ri.Width(), h});
    x += std::max(REnabled2.Width(), RDisable1.Width());
    const int right_center = CenterWidth(captionRight_);
    const gui::Picture& rc = !left_on ? REnabledCenter : (mouseOther_ ? DisableCenterMouse : DisableCenter);
    canvas.Stretch(rc, {x, 0, x + right_center, h});
    canvas.TextOut(font, x + textMargin_, text_y, captionRight_);
    x += right_center;
    // The outer ends, LEnabled1 and REnabled1, are drawn whatever the selection.
    canvas.Stretch(REnabled1, {x, 0, x + REnabled1.Width(), h});
}

void VelaCheckSlider::MouseDown(gui::TMouseButton button, int x, int y) {
    if (button == gui::TMouseButton::mbLeft) {
        atPress_ = position_;
        position_ = LeftPartRect().ContainsInclusive({x, y}) ? TEnabledPosition::epLeft : TEnabledPosition::epRight;
        // The pointer is now over the selected side, so nothing is lit.
        mouseOther_ = false;
        Invalidate();
    }
    gui::Control::MouseDown(button, x, y);
}

void VelaCheckSlider::MouseMove(int x, int y) {
    const bool over_left = LeftPartRect().ContainsInclusive({x, y});
    // True when the pointer is over the unselected side, for example over the right part while
    // epLeft is set.
    const bool other = over_left != (position_ == TEnabledPosition::epLeft);
    if (other != mouseOther_) {
        mouseOther_ = other;
        Invalidate();
    }
    SetCursor(other ? gui::TCursor::crHandPoint : gui::TCursor::crDefault);
    gui::Control::MouseMove(x, y);
}

void VelaCheckSlider::MouseLeave() {
    mouseOther_ = false;
    SetCursor(gui::TCursor::crDefault);
    Invalidate();
    gui::Control::MouseLeave();
}

void VelaCheckSlider::Click() {
    // A press on the right while epLeft is set leaves position_ epRight and atPress_ epLeft, so
    // the click is raised. A press on the side already selected raises none.
    if (position_ != atPress_) gui::Control::Click();
    atPress_ = position_;
}

}  // namespace brindle::controls
