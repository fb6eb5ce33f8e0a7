#include "controls/VelaImageButton.h"

namespace brindle::controls {

VelaImageButton::VelaImageButton(gui::Control* parent) : gui::Control(parent) { SetBounds(0, 0, 30, 30); }

void VelaImageButton::SetBitmapDisable(const gui::Picture& value) {
    bitmapDisable_ = value;
    SetVisible(true);
    SizeTo(bitmapDisable_);
    Invalidate();
}

void VelaImageButton::SetSkinImage(const gui::Picture& value) {
    skinImage_ = value;
    Invalidate();
}

void VelaImageButton::SetSkinEnable(bool value) {
    skinEnable_ = value;
    Invalidate();
}

void VelaImageButton::SetCaption(std::u16string value) {
    caption_ = std::move(value);
    Invalidate();
}

void VelaImageButton::SetAlpha(bool value) {
    alpha_ = value;
    Invalidate();
}

void VelaImageButton::SetAlphaBlendValue(int value) {
    alphaBlendValue_ = value;
    Invalidate();
}

void VelaImageButton::SizeTo(const gui::Picture& picture) {
    if (!picture.Empty()) SetBounds(Left(), Top(), picture.Width(), picture.Height());
}

void VelaImageButton::Placeholder(gui::Canvas& canvas) {
    SetBounds(Left(), Top(), 30, 30);
    canvas.FrameRect({0, 0, Width(), Height()}, gui::FromTColor(gui::clBlack));
}

void VelaImageButton::Paint(gui::Canvas& canvas) {
    if (skinEnable_) {
        if (skinImage_.Empty()) {
            Placeholder(canvas);
        } else {
            const int skin_width = skinImage_.Width();
            SetBounds(Left(), Top(), skin_width / 4, skinImage_.Height());
            if (Enabled()) {
                int x = 0;
                if (hover_) {
                    x = 3 * Width() - skin_width;
                    hover_ = false;
                }
                canvas.Draw(skinImage_, x, 0);
                if (pressed_) {
                    canvas.Draw(skinImage_, 2 * Width() - skin_width, 0);
                    pressed_ = false;
                }
            } else {
                canvas.Draw(skinImage_, Width() - skin_width, 0);
            }
        }
    } else if (Enabled() && bitmapDisable_.Empty()) {
        Placeholder(canvas);
    } else if (Enabled()) {
        if (hover_) {
            SizeTo(bitmapMove_);
            canvas.Draw(bitmapMove_, 0, 0);
            hover_ = false;
        } else {
            SizeTo(bitmapDisable_);
            canvas.Draw(bitmapDisable_, 0, 0);
        }
        if (pressed_) {
            SizeTo(bitmapDown_);
            canvas.Draw(bitmapDown_, 0, 0);
            pressed_ = false;
        }
    } else {
        SizeTo(bitmapEnabledFalse_);
        canvas.Draw(bitmapEnabledFalse_, 0, 0);
    }
    if (!caption_.empty()) {
        const gui::Font& font = GetFont();
        const int w = canvas.TextWidth(font, caption_);
        const int h = canvas.TextHeight(font);
        canvas.TextOut(font, ClientWidth() / 2 - w / 2, ClientHeight() / 2 - h / 2, caption_);
    }
}

void VelaImageButton::MouseEnter() {
    hover_ = true;
    Invalidate();
    gui::Control::MouseEnter();
}

void VelaImageButton::MouseLeave() {
    pressed_ = false;
    hover_ = false;
    Invalidate();
    gui::Control::MouseLeave();
}

void VelaImageButton::MouseDown(gui::TMouseButton button, int x, int y) {
    pressed_ = true;
    Invalidate();
    gui::Control::MouseDown(button, x, y);
}

}  // namespace brindle::controls
