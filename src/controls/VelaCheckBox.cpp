/*
 * Shows a six-frame skin one frame at a time. FrameIndex picks the frame from the enabled, hover
 * and checked states, and Paint shifts the skin up so that frame sits at the top. UpdateSize keeps
 * the box one frame tall and as wide as the skin.
 */
#include "controls/VelaCheckBox.h"

#include "gui/form.h"

namespace brindle::controls {

VelaCheckBox::VelaCheckBox(gui::Control* parent) : gui::Control(parent) { SetBounds(0, 0, 20, 20); }

void VelaCheckBox::SetSkin(const gui::Picture& value) {
    skin_ = value;
    UpdateSize();
    Invalidate();
}

void VelaCheckBox::SetChecked(bool value) {
    checked_ = value;
    Invalidate();
}

void VelaCheckBox::SetMouse(bool value) {
    if (!Enabled()) return;
    mouse_ = value;
    Invalidate();
}

void VelaCheckBox::UpdateSize() {
    if (!skin_.Empty()) {
        // A frame is a sixth of the skin's height, so a 20×120 skin gives a 20×20 box.
        SetBounds(Left(), Top(), skin_.Width(), FrameHeight());
        Invalidate();
    } else {
        SetBounds(Left(), Top(), 20, 20);
    }
}

void VelaCheckBox::Resize() {
    UpdateSize();
    gui::Control::Resize();
}

int VelaCheckBox::FrameIndex() const {
    const int checked = checked_ ? 1 : 0;
    if (!Enabled()) return 4 + checked;
    return (mouse_ ? 2 : 0) + checked;
}

// With 20-pixel frames, frame 3 (hover, checked) draws the skin at y = −60.
void VelaCheckBox::Paint(gui::Canvas& canvas) { canvas.Draw(skin_, 0, -FrameIndex() * FrameHeight()); }

void VelaCheckBox::MouseEnter() {
    gui::Form* form = OwnerForm();
    if (!form) return;
    const gui::Point p = ScreenToClient(form->CursorPos());
    if (gui::Rect{0, 0, skin_.Width(), skin_.Height() / 4}.ContainsInclusive(p)) {
        mouse_ = true;
        Invalidate();
        gui::Control::MouseEnter();
    }
}

void VelaCheckBox::MouseLeave() {
    mouse_ = false;
    Invalidate();
    gui::Control::MouseLeave();
}

void VelaCheckBox::MouseMove(int x, int y) {
    mouse_ = gui::Rect{0, 0, skin_.Width(), skin_.Width()}.ContainsInclusive({x, y});
    Invalidate();
    gui::Control::MouseMove(x, y);
}

void VelaCheckBox::Click() {
    // Toggled before the base Click so click handlers read the new state.
    checked_ = !checked_;
    gui::Control::Click();
    Invalidate();
}

}  // namespace brindle::controls
