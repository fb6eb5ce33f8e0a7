#pragma once
// A progress bar drawn directly from its pictures (no window uses it):
// background, then the filled part, horizontally only.

#include "gui/control.h"
#include "gui/picture.h"

namespace brindle::controls {

class VelaProgressBar : public gui::Control {
public:
    enum class TDrawStyle { dsStretch, dsMove };
    enum class TDrawOrientation { pdoVertical, pdoHorizontal };

    explicit VelaProgressBar(gui::Control* parent);

    void SetCenterImage(const gui::Picture& value) { Set(centerImage_, value); }
    void SetRightImage(const gui::Picture& value) { Set(rightImage_, value); }
    void SetLeftImage(const gui::Picture& value) { Set(leftImage_, value); }
    int TopBottomMargin() const { return topBottomMargin_; }
    void SetTopBottomMargin(int value);
    int LeftRightMargin() const { return leftRightMargin_; }
    void SetLeftRightMargin(int value);
    TDrawOrientation DrawOrientation() const { return orientation_; }
    void SetDrawOrientation(TDrawOrientation value);
    TDrawStyle DrawStyle() const { return drawStyle_; }
    void SetDrawStyle(TDrawStyle value);
    int Position() const { return position_; }
    void SetPosition(int value);
    int Max() const { return max_; }
    void SetMax(int value);
    int Min() const { return min_; }
    void SetMin(int value) { min_ = value < 0 ? 0 : value; }
    // The filled part; drawn with its colour key.
    void SetProgressImage(const gui::Picture& value);
    // Sets the width to the picture's when not empty.
    void SetBackgroundImage(const gui::Picture& value);

    int FilledWidth() const { return (Width() - leftRightMargin_) * position_ / max_; }

protected:
    void Paint(gui::Canvas& canvas) override;

private:
    void Set(gui::Picture& slot, const gui::Picture& value);

    gui::Picture centerImage_, rightImage_, leftImage_, progressImage_, backgroundImage_;
    int topBottomMargin_ = 0;
    int leftRightMargin_ = 0;
    TDrawOrientation orientation_ = TDrawOrientation::pdoHorizontal;
    TDrawStyle drawStyle_ = TDrawStyle::dsStretch;
    int position_ = 0;
    int max_ = 100;
    int min_ = 0;
};

}  // namespace brindle::controls
