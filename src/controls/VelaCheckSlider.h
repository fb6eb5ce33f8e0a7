#pragma once
// A two-position switch (no window uses it): a left and a right part, each
// an end piece, a centre stretched under its caption and an inner piece.
// The selected side is drawn from the "Enabled" pieces, the other from the
// "Disable" pieces, lit ("Mouse" pieces, hand cursor) while the pointer is
// over it. A press selects the side under the pointer; the click that
// follows is raised only when the selection changed.

#include <string>

#include "controls/skin_types.h"
#include "gui/control.h"
#include "gui/picture.h"

namespace brindle::controls {

class VelaCheckSlider : public gui::Control {
public:
    explicit VelaCheckSlider(gui::Control* parent);

    // The fourteen pieces.
    gui::Picture DisableCenterMouse, LDisableMouse2, RDisableMouse1, LEnabledCenterMouse, REnabledCenterMouse,
        RDisable1, LDisable2, DisableCenter, LEnabled2, LEnabled1, LEnabledCenter, REnabledCenter, REnabled2,
        REnabled1;

    TAligmentPosition AlignPosition = TAligmentPosition::apLeft;
    int TextMargin() const { return textMargin_; }
    void SetTextMargin(int value);
    TEnabledPosition EnabledPosition() const { return position_; }
    void SetEnabledPosition(TEnabledPosition value);
    const std::u16string& CaptionLeft() const { return captionLeft_; }
    void SetCaptionLeft(std::u16string value);
    const std::u16string& CaptionRight() const { return captionRight_; }
    void SetCaptionRight(std::u16string value);

    // The left part's rectangle at the current size.
    gui::Rect LeftPartRect();
    bool MouseOverOther() const { return mouseOther_; }

    void MouseDown(gui::TMouseButton button, int x, int y) override;
    void MouseMove(int x, int y) override;
    void MouseLeave() override;
    void Click() override;

protected:
    void Paint(gui::Canvas& canvas) override;

private:
    int CenterWidth(const std::u16string& caption);
    void UpdateSize();

    int textMargin_ = 4;
    TEnabledPosition position_ = TEnabledPosition::epLeft;
    TEnabledPosition atPress_ = TEnabledPosition::epLeft;
    std::u16string captionLeft_, captionRight_;
    bool mouseOther_ = false;
};

}  // namespace brindle::controls
