/*
 * The vertical slider's behaviour: the pictures set its width, Paint lays out the track rectangle
 * and the thumb's hit area from them, and the mouse handlers move the thumb and turn its top into
 * a position. SetPosition, a track click and a drag each end in RaiseScroll, which hands the
 * position to OnScroll. Clicks are judged against trackRect_ and thumbHitLeft_, which only Paint
 * fills, so a paint must come before them. thumbTop_ is kept in pixels and position_ in units of 0
 * to Max.
 */
#include "controls/VelaSlider.h"

#include <algorithm>

#include "gui/form.h"

namespace brindle::controls {

VelaSlider::VelaSlider(gui::Control* parent) : gui::Control(parent) {}

void VelaSlider::SetSliderButton(const gui::Picture& value) {
    sliderButton_ = value;
    sliderButton_.SetTransparent(true);
    UpdateSize();
    Invalidate();
}

void VelaSlider::SetSliderImage(const gui::Picture& value) {
    sliderImage_ = value;
    sliderImage_.SetTransparent(true);
    UpdateSize();
    Invalidate();
}

void VelaSlider::UpdateSize() {
    const int track = sliderImage_.Width();
    const int thumb = sliderButton_.Width();
    // The thumb picture holds two frames side by side, so half its width is one frame; when the
    // track is at least as wide as the whole thumb picture, the track's width is used. Example:
    // track 6 and thumb 24 give a width of 12.
    SetWidth(track >= thumb ? track : thumb / 2);
}

void VelaSlider::Resize() {
    // Reapplies the width from the pictures on every resize, so the width follows them and not the
    // size the control is given.
    UpdateSize();
    gui::Control::Resize();
}

int VelaSlider::PositionFor(int thumb_top) const {
    // A control not taller than its thumb has no travel: it stays at 0
    // rather than dividing by a zero or negative travel.
    const int travel = Travel();
    if (travel == 0) return 0;
    // Linear mapping with integer division: Max 100 and travel 80 turn a thumb top of 40 into 40 *
    // 100 / 80 = 50.
    return thumb_top * max_ / travel;
}

void VelaSlider::RaiseScroll() {
    // The handler gets a reference to position_, so it can change the stored position.
    if (OnScroll) OnScroll(*this, position_);
}

void VelaSlider::SetPosition(int value) {
    // Positions run from 0 to Max; without a positive Max there is none.
    if (max_ <= 0) return;
    position_ = std::clamp(value, 0, max_);
    // Without travel the position is forced to 0, matching PositionFor.
    if (Travel() == 0) position_ = 0;
    // Position to pixels, the reverse of PositionFor: Max 100, travel 80 and position 50 give a
    // top of 40.
    thumbTop_ = position_ * Travel() / max_;
    RaiseScroll();
    Invalidate();
}

gui::Rect VelaSlider::ThumbHitRect() const {
    // The right edge is the half width itself, not an offset from the left.
    return {thumbHitLeft_, thumbTop_, sliderButton_.Width() / 2, thumbTop_ + ThumbHeight()};
}

void VelaSlider::Paint(gui::Canvas& canvas) {
    if (sliderButton_.Empty() || sliderImage_.Empty()) return;
    const int thumb_width = sliderButton_.Width();
    const int track_width = sliderImage_.Width();
    // While highlighted, the thumb picture is drawn one frame to the left, so its second,
    // highlighted frame sits at x 0.
    const int dx = highlighted_ ? -thumb_width / 2 : 0;
    if (track_width > thumb_width) {
        trackRect_ = {0, 0, track_width, Height()};
        thumbHitLeft_ = (trackRect_.left + trackRect_.right) / 2;
    } else if (track_width < thumb_width) {
        // A narrower track is centred: control width 12 and track 6 give left 3 and a rect from 3
        // to 9.
        const int left = Width() / 2 - track_width / 2;
        trackRect_ = {left, 0, left + track_width, Height()};
        thumbHitLeft_ = dx;
    } else {
        trackRect_ = {0, 0, track_width, Height()};
        thumbHitLeft_ = dx;
    }
    canvas.Stretch(sliderImage_, trackRect_);
    canvas.Draw(sliderButton_, dx, thumbTop_);
}

void VelaSlider::MouseEnter() {
    // The highlight is set only from where the pointer is on entry; without an owner form the
    // previous highlight stays.
    if (gui::Form* form = OwnerForm()) highlighted_ = ThumbHitRect().ContainsInclusive(ScreenToClient(form->CursorPos()));
    Invalidate();
    gui::Control::MouseEnter();
}

void VelaSlider::MouseLeave() {
    // During a drag the highlight stays even after the pointer leaves the control.
    if (!dragging_) highlighted_ = false;
    Invalidate();
    gui::Control::MouseLeave();
}

void VelaSlider::MouseDown(gui::TMouseButton button, int x, int y) {
    const int thumb_height = ThumbHeight();
    if (button == gui::TMouseButton::mbLeft && ThumbHitRect().ContainsInclusive({x, y})) {
        // The thumb stays where it is until the pointer moves; the offset
        // keeps the grabbed point under the pointer.
        dragOffset_ = thumbTop_ - y;
        dragging_ = true;
    } else if (trackRect_.ContainsInclusive({x, y})) {
        // A track click centres the thumb on the pointer, then moves it to the lowest top (bottom
        // minus thumb height) once its top plus one thumb height passes that value. Example:
        // bottom 100, thumb 20, click at 95: top 85, and 80 < 105 makes it 80.
        thumbTop_ = std::max(0, y - thumb_height / 2);
        if (trackRect_.bottom - thumb_height < thumbTop_ + thumb_height)
            thumbTop_ = std::max(0, trackRect_.bottom - thumb_height);
        position_ = PositionFor(thumbTop_);
        RaiseScroll();
        Invalidate();
    }
    gui::Control::MouseDown(button, x, y);
}

void VelaSlider::MouseMove(int x, int y) {
    if (dragging_) {
        // The grab offset keeps the grabbed point under the pointer; the top is clamped between 0
        // and the track bottom minus the thumb height.
        thumbTop_ = std::max(0, std::min(y + dragOffset_, trackRect_.bottom - ThumbHeight()));
        // Capped at Max in case the clamped top maps past it.
        position_ = std::min(PositionFor(thumbTop_), max_);
        Invalidate();
        RaiseScroll();
    }
    if (ThumbHitRect().ContainsInclusive({x, y})) {
        highlighted_ = true;
    } else if (!dragging_) {
        highlighted_ = false;
        Invalidate();
    }
    gui::Control::MouseMove(x, y);
}

void VelaSlider::MouseUp(gui::TMouseButton button, int x, int y) {
    dragging_ = false;
    highlighted_ = false;
    // With a Max of 0 the thumb goes back to the top.
    if (max_ == 0) thumbTop_ = 0;
    gui::Control::MouseUp(button, x, y);
    Invalidate();
}

}  // namespace brindle::controls
