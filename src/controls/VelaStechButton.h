/*
 * Declares the button's settings and the state its Paint reads. The setters that change the look
 * are defined out of line so they can repaint, while the plain setters for the mouse font colour,
 * the neighbour, its side, the text margin and the alignment only store the value, which takes
 * effect at the next paint. Hover and press flags are kept by the mouse handlers and read back
 * through Hovered and Pressed.
 */
#pragma once
// A text button drawn from a left cap, a stretched middle and a right cap,
// with a normal and a mouse set of pictures. It can size itself to its
// caption, keep its place while doing so, and keep a neighbouring control
// against one of its sides.

#include <string>

#include "controls/skin_types.h"
#include "gui/control.h"
#include "gui/picture.h"

namespace brindle::controls {

class VelaStechButton : public gui::Control {
public:
    explicit VelaStechButton(gui::Control* parent);
    ~VelaStechButton() override;

    // Paint tells only nmLeft apart; nmNone and nmRight both put the neighbour on the right.
    TNearMoved NearMovedControl() const { return nearMoved_; }
    void SetNearMovedControl(TNearMoved value) { nearMoved_ = value; }
    gui::Control* NearControl() const { return nearControl_; }
    // Not owned: Paint moves the control through this pointer on every paint, so it must be unset
    // before that control is destroyed.
    void SetNearControl(gui::Control* value) { nearControl_ = value; }
    // Pixels added to the top of the vertically centred caption; a negative value raises it.
    int TopMarginText() const { return topMarginText_; }
    void SetTopMarginText(int value);
    // The caption's gap from the right edge, used only when there is no right cap.
    int RightMargin() const { return rightMargin_; }
    void SetRightMargin(int value);
    gui::TColor FontColorMouse() const { return fontColorMouse_; }
    // Stored without a repaint, unlike the normal colour; it shows at the next paint.
    void SetFontColorMouse(gui::TColor value) { fontColorMouse_ = value; }
    gui::TColor FontColorNormal() const { return fontColorNormal_; }
    void SetFontColorNormal(gui::TColor value);

    // Normal set; its right cap is drawn only when the mouse set's right picture is also set.
    const gui::Picture& LeftPartButton() const { return left_; }
    void SetLeftPartButton(const gui::Picture& value) { SetPicture(left_, value); }
    const gui::Picture& CenterPartButton() const { return center_; }
    void SetCenterPartButton(const gui::Picture& value) { SetPicture(center_, value); }
    const gui::Picture& RightPartButton() const { return right_; }
    void SetRightPartButton(const gui::Picture& value) { SetPicture(right_, value); }
    // Mouse set, shown while the pointer is over the button and no mouse button is held.
    const gui::Picture& LeftPartButtonMouse() const { return leftMouse_; }
    void SetLeftPartButtonMouse(const gui::Picture& value) { SetPicture(leftMouse_, value); }
    const gui::Picture& RightPartButtonMouse() const { return rightMouse_; }
    void SetRightPartButtonMouse(const gui::Picture& value) { SetPicture(rightMouse_, value); }
    const gui::Picture& CenterPartButtonMouse() const { return centerMouse_; }
    void SetCenterPartButtonMouse(const gui::Picture& value) { SetPicture(centerMouse_, value); }

    bool Transparent() const { return transparent_; }
    void SetTransparent(bool value);
    const std::u16string& Caption() const { return caption_; }
    void SetCaption(std::u16string value);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);
    int TextMargin() const { return textMargin_; }
    // A negative margin is stored as 0; it is added to the caption width only when AutoSize is on.
    void SetTextMargin(int value) { textMargin_ = value < 0 ? 0 : value; }
    TAligmentPosition AlignPosition() const { return alignPosition_; }
    // Read by KeepPlace after a paint that changed the width.
    void SetAlignPosition(TAligmentPosition value) { alignPosition_ = value; }

    bool Hovered() const { return hover_; }
    bool Pressed() const { return pressed_; }

    void MouseEnter() override;
    void MouseLeave() override;
    void MouseDown(gui::TMouseButton button, int x, int y) override;
    void MouseUp(gui::TMouseButton button, int x, int y) override;

protected:
    void Paint(gui::Canvas& canvas) override;

private:
    void SetPicture(gui::Picture& slot, const gui::Picture& value);

    TNearMoved nearMoved_ = TNearMoved::nmLeft;
    gui::Control* nearControl_ = nullptr;
    int topMarginText_ = 0;
    int rightMargin_ = 0;
    // Both colours start at 0; either is applied only when the button has left and middle
    // pictures.
    gui::TColor fontColorMouse_ = 0;
    gui::TColor fontColorNormal_ = 0;
    gui::Picture left_, center_, right_, leftMouse_, rightMouse_, centerMouse_;
    bool transparent_ = false;
    std::u16string caption_;
    bool autoSize_ = false;
    int textMargin_ = 0;
    TAligmentPosition alignPosition_ = TAligmentPosition::apLeft;
    // hover_ is set only while enabled but cleared at any leave; pressed_ is set by any mouse
    // button.
    bool hover_ = false;
    bool pressed_ = false;
};

}  // namespace brindle::controls
