/*
 * Draws a progress bar into an off-screen bitmap, which DrawProgress resets from the background
 * (or clears) each time and then copies to the screen. By draw style, the fill is stretched to the
 * filled width, tiled from a copy of the fill picture, or stretched without the decor picture.
 * Loaded and Resize keep the control and buffer at the background's size.
 */
#include "controls/VelaProgressPng.h"

#include <algorithm>

#include "gui/form.h"

namespace brindle::controls {

VelaProgressPng::VelaProgressPng(gui::Control* parent) : gui::Control(parent) { SetBounds(0, 0, 150, 20); }

void VelaProgressPng::SetAndRepaint(gui::Picture& slot, const gui::Picture& value) {
    slot = value;
    Invalidate();
}

void VelaProgressPng::SetProgressImage(const gui::Picture& value) {
    progressImage_ = value;
    // progressCopy_ is what the stretch and tile styles draw; dsMove draws progressImage_.
    progressCopy_ = value;
    Invalidate();
}

void VelaProgressPng::SetTopBottomMargin(int value) {
    topBottomMargin_ = value;
    Invalidate();
}

void VelaProgressPng::SetLeftRightMargin(int value) {
    leftRightMargin_ = std::max(0, value);
    Invalidate();
}

void VelaProgressPng::SetDrawStyle(TDrawStyle value) {
    drawStyle_ = value;
    Invalidate();
}

void VelaProgressPng::SetPosition(int value) {
    // Above Max is Max; below 0 would fill a negative width.
    position_ = std::max(0, std::min(value, max_));
    Invalidate();
}

void VelaProgressPng::SetMax(int value) {
    max_ = value == 0 ? 1 : value;
    Invalidate();
}

void VelaProgressPng::SetMin(int value) {
    min_ = std::max(0, value);
    Invalidate();
}

void VelaProgressPng::SetBackgroundImage(const gui::Picture& value) {
    // An empty picture is ignored, so the old background and width stay.
    if (value.Empty()) return;
    backgroundImage_ = value;
    SetWidth(backgroundImage_.Width());
    Invalidate();
}

void VelaProgressPng::Loaded() {
    if (!backgroundImage_.Empty()) SetBounds(Left(), Top(), backgroundImage_.Width(), backgroundImage_.Height());
    buffer_ = gui::Bitmap(Width(), Height());
    if (!progressImage_.Empty()) progressCopy_ = progressImage_;
    Invalidate();
}

void VelaProgressPng::Resize() {
    // A resize is undone to the background's size when there is one, and the buffer is then
    // reallocated at the final size.
    if (!backgroundImage_.Empty()) SetBounds(Left(), Top(), backgroundImage_.Width(), backgroundImage_.Height());
    buffer_ = gui::Bitmap(Width(), Height());
    Invalidate();
    gui::Control::Resize();
}

void VelaProgressPng::ClearBuffer() {
    if (!backgroundImage_.Empty()) {
        // Each draw starts from the background's pixels, so a lower position leaves no old fill
        // behind.
        buffer_ = backgroundImage_.Pixels();
    } else {
        // Without a background the buffer starts empty each time, so a
        // position that went down leaves no old fill behind.
        if (buffer_.Width() != Width() || buffer_.Height() != Height()) buffer_ = gui::Bitmap(Width(), Height());
        buffer_.Fill(0);
    }
}

// Margins are taken at both ends. For example, width 150, margin 5, position 30 of 60 gives 140 *
// 30 / 60 = 70.
int VelaProgressPng::FilledWidth() const { return (Width() - 2 * leftRightMargin_) * position_ / max_; }

void VelaProgressPng::DrawProgress(gui::Canvas& screen) {
    ClearBuffer();
    gui::Canvas canvas(buffer_, nullptr);
    if (!progressImage_.Empty()) {
        const int filled = FilledWidth();
        const gui::Rect rect{leftRightMargin_, topBottomMargin_, leftRightMargin_ + filled,
                             topBottomMargin_ + progressImage_.Height()};
        switch (drawStyle_) {
            case TDrawStyle::dsStretch:
                canvas.Stretch(progressCopy_, rect);
                // The right edge is kept so the tile style can place the decor picture there.
                lastFilledRight_ = rect.right;
                if (!decorImage_.Empty()) canvas.Draw(decorImage_, rect.right, topBottomMargin_);
                break;
            case TDrawStyle::dsCopy: {
                const int tile = progressCopy_.Width();
                // The tile count is the filled share of the inner width plus one tile. Example:
                // tile 20, inner width 140, position 50 of 100 gives 160 * 50 / 100 = 80, so 4
                // tiles. The loop then draws five tiles from x = -20, with positions starting at 0
                // rather than at the side margin.
                const int tiles = ((tile + Width() - 2 * leftRightMargin_) * position_ / max_) / tile;
                for (int i = -1; i <= tiles - 1; ++i) canvas.Draw(progressCopy_, i * tile, topBottomMargin_);
                // The decor goes at the right edge recorded by the last stretch or move draw.
                if (!decorImage_.Empty()) canvas.Draw(decorImage_, lastFilledRight_, topBottomMargin_);
                break;
            }
            case TDrawStyle::dsMove:
                canvas.Stretch(progressImage_, rect);
                lastFilledRight_ = rect.right;
                break;
        }
        // The end caps are drawn only when a fill picture is set.
        canvas.Draw(leftImage_, 0, 0);
        canvas.Draw(rightImage_, Width() - rightImage_.Width(), 0);
    }
    // The buffer is always shown, so with no fill picture only the background appears.
    screen.DrawBitmap(buffer_, 0, 0);
}

}  // namespace brindle::controls
