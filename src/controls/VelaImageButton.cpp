/*
 * Paints a picture button from a four-frame skin or from separate bitmaps, and resizes itself to
 * the picture it draws. Paint picks the look from Enabled, hover_ and pressed_ and hands each
 * picture to DrawLook. In the Alpha mode, DrawLook copies the parent's pixels under the button
 * once per paint and blends them back over each picture.
 */
#include "controls/VelaImageButton.h"

#include <algorithm>

#include "gui/canvas.h"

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
    // Drawn when the current mode has no picture: the skin is empty, or the enabled bitmap mode
    // lacks BitmapDisable.
    canvas.FrameRect({0, 0, Width(), Height()}, gui::FromTColor(gui::clBlack));
}

void VelaImageButton::DrawLook(gui::Canvas& canvas, const gui::Picture& picture, int x) {
    if (!alpha_) {
        canvas.Draw(picture, x, 0);
        return;
    }
    if (!haveBeneath_) {
        // The frame under the button still holds the parent's painting:
        // keep that piece, the button's size, before drawing over it.
        const gui::Bitmap& target = canvas.Target();
        const gui::Point o = canvas.Origin();
        beneath_ = gui::Bitmap(Width(), Height());
        // Clipped to the target's bounds. The canvas origin maps the button's (0,0) into the
        // target.
        const gui::Rect area = gui::Rect::FromSize(o.x, o.y, Width(), Height()).Intersect(target.Bounds());
        for (int y = area.top; y < area.bottom; ++y)
            for (int tx = area.left; tx < area.right; ++tx) beneath_.Set(tx - o.x, y - o.y, target.At(tx, y));
        // A second DrawLook in the same paint, the pressed overlay, reuses this copy instead of
        // capturing the picture just drawn.
        haveBeneath_ = true;
    }
    gui::Picture keyed = picture;
    // Bitmaps get the platform's automatic key colour (their bottom-left
    // pixel); the PNG skin keeps its own alpha.
    if (!skinEnable_ && !keyed.OwnTransparency()) keyed.SetTransparent(true);
    canvas.Draw(keyed, x, 0);
    // After the picture, the saved background goes on top at opacity alphaBlendValue_, clamped to
    // 0 … 255.
    canvas.DrawBitmap(beneath_, 0, 0, static_cast<uint8_t>(std::clamp(alphaBlendValue_, 0, 255)));
}

void VelaImageButton::Paint(gui::Canvas& canvas) {
    haveBeneath_ = false;
    if (skinEnable_) {
        if (skinImage_.Empty()) {
            Placeholder(canvas);
        } else {
            const int skin_width = skinImage_.Width();
            // The skin holds four frames side by side, so the button is a quarter of its width.
            SetBounds(Left(), Top(), skin_width / 4, skinImage_.Height());
            if (Enabled()) {
                int x = 0;
                if (hover_) {
                    // Frame k is shown by drawing the skin at −k·Width. A 400-wide skin gives
                    // Width 100, so hover (frame 1) is at 300 − 400 = −100, pressed at −200 and
                    // disabled at −300.
                    x = 3 * Width() - skin_width;
                    hover_ = false;
                }
                DrawLook(canvas, skinImage_, x);
                if (pressed_) {
                    DrawLook(canvas, skinImage_, 2 * Width() - skin_width);
                    pressed_ = false;
                }
            } else {
                DrawLook(canvas, skinImage_, Width() - skin_width);
            }
        }
    } else if (Enabled() && bitmapDisable_.Empty()) {
        // In bitmap mode BitmapDisable is the normal enabled look, so without it nothing can be
        // drawn.
        Placeholder(canvas);
    } else if (Enabled()) {
        if (hover_) {
            SizeTo(bitmapMove_);
            DrawLook(canvas, bitmapMove_, 0);
            hover_ = false;
        } else {
            SizeTo(bitmapDisable_);
            DrawLook(canvas, bitmapDisable_, 0);
        }
        if (pressed_) {
            // Each SizeTo resizes to the picture about to be drawn, so while pressed the button
            // ends up the size of BitmapDown.
            SizeTo(bitmapDown_);
            DrawLook(canvas, bitmapDown_, 0);
            pressed_ = false;
        }
    } else {
        SizeTo(bitmapEnabledFalse_);
        DrawLook(canvas, bitmapEnabledFalse_, 0);
    }
    if (!caption_.empty()) {
        const gui::Font& font = GetFont();
        const int w = canvas.TextWidth(font, caption_);
        const int h = canvas.TextHeight(font);
        // The caption is centred over whichever look was drawn.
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
