#pragma once
// A check box drawn from a six-frame skin stacked vertically: normal
// unchecked and checked, hover unchecked and checked, disabled unchecked
// and checked.

#include "gui/control.h"
#include "gui/picture.h"

namespace brindle::controls {

class VelaCheckBox : public gui::Control {
public:
    explicit VelaCheckBox(gui::Control* parent);

    const gui::Picture& Skin() const { return skin_; }
    void SetSkin(const gui::Picture& value);
    bool Checked() const { return checked_; }
    void SetChecked(bool value);
    // The hover look; a neighbouring label may set it. Ignored while the
    // box is disabled.
    bool Mouse() const { return mouse_; }
    void SetMouse(bool value);

    // The frame the box shows now (0 … 5).
    int FrameIndex() const;

    void MouseEnter() override;
    void MouseLeave() override;
    void MouseMove(int x, int y) override;
    void Click() override;

protected:
    void Paint(gui::Canvas& canvas) override;
    void Resize() override;

private:
    void UpdateSize();
    int FrameHeight() const { return skin_.Height() / 6; }

    gui::Picture skin_;
    bool checked_ = false;
    bool mouse_ = false;
};

}  // namespace brindle::controls
