/*
 * Draws the three-part button and tracks hover and press to choose between its normal and mouse
 * pictures. Each setter that changes the look ends in Invalidate. Paint does more than draw: with
 * both left and middle pictures it takes the middle picture's height, with AutoSize it takes the
 * caption's width, then it moves the button through KeepPlace and puts the neighbouring control
 * against it. Picture setters apply the current transparency, and SetTransparent applies a new
 * value to each picture already set.
 */
#include "controls/VelaStechButton.h"

#include "controls/keep_place.h"

namespace brindle::controls {

// 75 x 25 until a paint with left and middle pictures takes the middle picture's height.
VelaStechButton::VelaStechButton(gui::Control* parent) : gui::Control(parent) { SetBounds(0, 0, 75, 25); }

VelaStechButton::~VelaStechButton() = default;

void VelaStechButton::SetPicture(gui::Picture& slot, const gui::Picture& value) {
    slot = value;
    // Empty pictures are left as they are; SetTransparent skips them the same way.
    if (!slot.Empty()) slot.SetTransparent(transparent_);
    Invalidate();
}

void VelaStechButton::SetTopMarginText(int value) {
    topMarginText_ = value;
    Invalidate();
}

void VelaStechButton::SetRightMargin(int value) {
    rightMargin_ = value;
    Invalidate();
}

void VelaStechButton::SetFontColorNormal(gui::TColor value) {
    fontColorNormal_ = value;
    Invalidate();
}

void VelaStechButton::SetTransparent(bool value) {
    transparent_ = value;
    for (gui::Picture* p : {&left_, &center_, &right_, &leftMouse_, &rightMouse_, &centerMouse_})
        if (!p->Empty()) p->SetTransparent(value);
    Invalidate();
}

void VelaStechButton::SetCaption(std::u16string value) {
    caption_ = std::move(value);
    Invalidate();
}

void VelaStechButton::SetAutoSize(bool value) {
    autoSize_ = value;
    Invalidate();
}

void VelaStechButton::Paint(gui::Canvas& canvas) {
    const int old_width = Width();
    gui::Font font = GetFont();
    // The mouse look only while the pointer is over the button and no
    // button is held on it.
    const bool mouse_look = hover_ && !pressed_;
    const gui::Picture& left = mouse_look ? leftMouse_ : left_;
    const gui::Picture& center = mouse_look ? centerMouse_ : center_;
    const gui::Picture& right = mouse_look ? rightMouse_ : right_;
    // Both looks judge the right cap by the mouse look's picture.
    const bool has_right = !rightMouse_.Empty();
    if (!left.Empty() && !center.Empty()) {
        // caps is what the end pictures take; the middle is stretched over the rest. Example:
        // width 75 and caps of 8 + 8 give a middle from 8 to 67.
        const int caps = left.Width() + (has_right ? right.Width() : 0);
        SetHeight(center.Height());
        canvas.Draw(left, 0, 0);
        canvas.Stretch(center, {left.Width(), 0, left.Width() + Width() - caps, Height()});
        if (has_right) canvas.Draw(right, Width() - right.Width(), 0);
        // Without both pictures the font keeps its own colour.
        font.Color = mouse_look ? fontColorMouse_ : fontColorNormal_;
    }
    if (!caption_.empty()) {
        const int text_width = canvas.TextWidth(font, caption_);
        const int text_height = canvas.TextHeight(font);
        // The new width is used for the caption's placement just below and for KeepPlace at the
        // end.
        if (autoSize_) SetWidth(text_width + textMargin_);
        // With a right cap the caption is centred; without one it is right-aligned, RightMargin
        // pixels from the edge. Example: width 75, text 40 and margin 5 give x 30.
        const int x = has_right ? ClientWidth() / 2 - text_width / 2 : Width() - text_width - rightMargin_;
        const int y = ClientHeight() / 2 - text_height / 2 + topMarginText_;
        canvas.TextOut(font, x, y, caption_);
    }
    // Compared with the width at the start of this paint, so only an actual change moves the
    // button.
    if (Width() != old_width) KeepPlace(*this, alignPosition_, old_width);
    if (nearControl_) {
        // nmLeft puts the neighbour's right edge at this button's left; any other value puts its
        // left edge at this button's right. Its top follows this button's top on each paint.
        nearControl_->SetLeft(nearMoved_ == TNearMoved::nmLeft ? Left() - nearControl_->Width() : Left() + Width());
        nearControl_->SetTop(Top());
    }
}

void VelaStechButton::MouseEnter() {
    if (Enabled()) {
        // A disabled button does not light up when the pointer enters.
        hover_ = true;
        Invalidate();
    }
    gui::Control::MouseEnter();
}

void VelaStechButton::MouseLeave() {
    // Leaving clears the look even while disabled: a button disabled under
    // the pointer (the main button during a run) would otherwise come back
    // lit when it is enabled again, with the pointer long gone.
    if (hover_) {
        hover_ = false;
        Invalidate();
    }
    gui::Control::MouseLeave();
}

void VelaStechButton::MouseDown(gui::TMouseButton button, int x, int y) {
    // Any mouse button sets it, and the mouse look is off until the release.
    pressed_ = true;
    Invalidate();
    gui::Control::MouseDown(button, x, y);
}

void VelaStechButton::MouseUp(gui::TMouseButton button, int x, int y) {
    pressed_ = false;
    Invalidate();
    gui::Control::MouseUp(button, x, y);
}

}  // namespace brindle::controls
