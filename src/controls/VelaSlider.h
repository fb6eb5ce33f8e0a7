#pragma once
// A vertical scroll bar: a track stretched over the control's height and a
// thumb picture of two frames side by side (normal, highlighted). The
// thumb is dragged, or jumps to a click on the track; positions run from
// 0 to Max.

#include <functional>

#include "gui/control.h"
#include "gui/picture.h"

namespace brindle::controls {

class VelaSlider : public gui::Control {
public:
    using TScrollEvent = std::function<void(gui::Control& sender, int& position)>;

    explicit VelaSlider(gui::Control* parent);

    int Min() const { return min_; }
    void SetMin(int value) { min_ = value; }
    int Max() const { return max_; }
    void SetMax(int value) { max_ = value; }
    TScrollEvent OnScroll;
    int Position() const { return position_; }
    void SetPosition(int value);
    const gui::Picture& SliderButton() const { return sliderButton_; }
    void SetSliderButton(const gui::Picture& value);
    const gui::Picture& SliderImage() const { return sliderImage_; }
    void SetSliderImage(const gui::Picture& value);

    void UpdateSize();

    int ThumbTop() const { return thumbTop_; }
    int ThumbHitLeft() const { return thumbHitLeft_; }
    bool Highlighted() const { return highlighted_; }
    bool Dragging() const { return dragging_; }
    gui::Rect TrackRect() const { return trackRect_; }
    gui::Rect ThumbHitRect() const;

    void MouseEnter() override;
    void MouseLeave() override;
    void MouseDown(gui::TMouseButton button, int x, int y) override;
    void MouseMove(int x, int y) override;
    void MouseUp(gui::TMouseButton button, int x, int y) override;

protected:
    void Paint(gui::Canvas& canvas) override;
    void Resize() override;

private:
    int ThumbHeight() const { return sliderButton_.Height(); }
    // Pixels the thumb can travel; 0 when the control is not taller than
    // its thumb.
    int Travel() const { return std::max(0, Height() - ThumbHeight()); }
    int PositionFor(int thumb_top) const;
    void RaiseScroll();

    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    gui::Picture sliderButton_, sliderImage_;
    int thumbTop_ = 0;
    int thumbHitLeft_ = 0;
    bool highlighted_ = false;
    bool dragging_ = false;
    int dragOffset_ = 0;
    gui::Rect trackRect_;
};

}  // namespace brindle::controls
