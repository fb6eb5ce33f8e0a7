#pragma once
// A picture button: either a four-frame skin (normal, hover, pressed,
// disabled side by side) or four separate bitmaps. The hover and pressed
// looks are one-shot: the mouse sets them, the next paint draws and
// clears them. In the Alpha mode the button is see-through: bitmaps get
// their colour-key transparency, and after each picture what the parent
// drew under the button is blended back over it with the constant opacity
// AlphaBlendValue (0 leaves the picture as it is, 255 hides it).

#include <string>

#include "gui/control.h"
#include "gui/picture.h"

namespace brindle::controls {

class VelaImageButton : public gui::Control {
public:
    explicit VelaImageButton(gui::Control* parent);

    const gui::Picture& BitmapDisable() const { return bitmapDisable_; }
    // Also makes the button visible and sizes it to the bitmap.
    void SetBitmapDisable(const gui::Picture& value);
    const gui::Picture& BitmapMove() const { return bitmapMove_; }
    void SetBitmapMove(const gui::Picture& value) { bitmapMove_ = value; }
    const gui::Picture& BitmapDown() const { return bitmapDown_; }
    void SetBitmapDown(const gui::Picture& value) { bitmapDown_ = value; }
    const gui::Picture& BitmapEnabledFalse() const { return bitmapEnabledFalse_; }
    void SetBitmapEnabledFalse(const gui::Picture& value) { bitmapEnabledFalse_ = value; }
    const gui::Picture& SkinImage() const { return skinImage_; }
    void SetSkinImage(const gui::Picture& value);
    bool SkinEnable() const { return skinEnable_; }
    void SetSkinEnable(bool value);
    const std::u16string& Caption() const { return caption_; }
    void SetCaption(std::u16string value);
    bool Alpha() const { return alpha_; }
    void SetAlpha(bool value);
    int AlphaBlendValue() const { return alphaBlendValue_; }
    void SetAlphaBlendValue(int value);

    bool Hovered() const { return hover_; }
    bool Pressed() const { return pressed_; }

    void MouseEnter() override;
    void MouseLeave() override;
    void MouseDown(gui::TMouseButton button, int x, int y) override;

protected:
    void Paint(gui::Canvas& canvas) override;

private:
    void Placeholder(gui::Canvas& canvas);
    // Draws a picture of the current look, in the Alpha mode followed by
    // the blend of what lies beneath.
    void DrawLook(gui::Canvas& canvas, const gui::Picture& picture, int x);
    void SizeTo(const gui::Picture& picture);

    gui::Picture bitmapDisable_, bitmapMove_, bitmapDown_, bitmapEnabledFalse_, skinImage_;
    bool skinEnable_ = false;
    std::u16string caption_;
    bool alpha_ = false;
    int alphaBlendValue_ = 0;
    bool hover_ = false;
    bool pressed_ = false;
    // The Alpha mode's copy of what the parent drew under the button,
    // taken during a paint before the first picture.
    gui::Bitmap beneath_;
    bool haveBeneath_ = false;
};

}  // namespace brindle::controls
