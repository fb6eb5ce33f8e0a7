#pragma once
// The install progress bar: background, filled part, decoration and end
// caps composed in an off-screen buffer and drawn in one go, so frequent
// position updates do not flicker.

#include "gui/bitmap.h"
#include "gui/control.h"
#include "gui/picture.h"

namespace brindle::controls {

class VelaProgressPng : public gui::Control {
public:
    enum class TDrawStyle { dsStretch, dsCopy, dsMove };

    explicit VelaProgressPng(gui::Control* parent);

    void SetDecorImage(const gui::Picture& value) { decorImage_ = value; }
    void SetProgressImage(const gui::Picture& value);
    void SetRightImage(const gui::Picture& value) { SetAndRepaint(rightImage_, value); }
    void SetLeftImage(const gui::Picture& value) { SetAndRepaint(leftImage_, value); }
    int TopBottomMargin() const { return topBottomMargin_; }
    void SetTopBottomMargin(int value);
    int LeftRightMargin() const { return leftRightMargin_; }
    void SetLeftRightMargin(int value);
    TDrawStyle DrawStyle() const { return drawStyle_; }
    void SetDrawStyle(TDrawStyle value);
    int Position() const { return position_; }
    void SetPosition(int value);
    int Max() const { return max_; }
    void SetMax(int value);
    int Min() const { return min_; }
    void SetMin(int value);
    const gui::Picture& BackgroundImage() const { return backgroundImage_; }
    void SetBackgroundImage(const gui::Picture& value);

    // The end of loading: the control takes the background's size.
    void Loaded();
    void ClearBuffer();
    void DrawProgress(gui::Canvas& canvas);

    // Pixels of the filled part at the current position.
    int FilledWidth() const;
    const gui::Bitmap& Buffer() const { return buffer_; }

protected:
    void Paint(gui::Canvas& canvas) override { DrawProgress(canvas); }
    void Resize() override;

private:
    void SetAndRepaint(gui::Picture& slot, const gui::Picture& value);

    gui::Picture decorImage_, progressImage_, rightImage_, leftImage_, backgroundImage_;
    gui::Picture progressCopy_;
    int topBottomMargin_ = 0;
    int leftRightMargin_ = 0;
    TDrawStyle drawStyle_ = TDrawStyle::dsStretch;
    int position_ = 0;
    int max_ = 100;
    int min_ = 0;
    gui::Bitmap buffer_;
    int lastFilledRight_ = 0;
};

}  // namespace brindle::controls
