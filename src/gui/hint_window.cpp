/*
 * Waits, lays out and paints a hint box on a form. Arm stores the text and pointer and restarts
 * one timer, created on first use; when it fires, ShowNow wraps the text, sizes and places the box
 * inside the form, and moves it on top of the other controls. Cancel stops the wait and hides the
 * box.
 */
#include "gui/hint_window.h"

#include <algorithm>

#include "gui/form.h"

namespace brindle::gui {

namespace {
constexpr TColor kHintBack = 0xE1FFFF;
constexpr TColor kHintFrame = 0x767676;
}  // namespace

HintWindow::HintWindow(Control* form) : Control(form) {
    SetVisible(false);
    SetColor(kHintBack);
}

HintWindow::~HintWindow() = default;

void HintWindow::Arm(std::u16string text, Point pointer) {
    Cancel();
    // Cancel has run, so empty text or no owning form still stops any earlier wait and hides its
    // box.
    if (text.empty() || !OwnerForm()) return;
    text_ = std::move(text);
    pointer_ = pointer;
    if (!wait_) {
        wait_ = std::make_unique<Timer>(Timers(), delay_);
        wait_->OnTimer = [this](Timer& t) {
            // Disabled before showing, so each Arm shows the box once instead of at every
            // interval.
            t.SetEnabled(false);
            ShowNow();
        };
    }
    wait_->SetInterval(delay_);
    wait_->SetEnabled(true);
}

void HintWindow::Cancel() {
    if (wait_) wait_->SetEnabled(false);
    if (Visible()) SetVisible(false);
}

void HintWindow::Track(Control& target) {
    auto enter = target.OnMouseEnter;
    auto leave = target.OnMouseLeave;
    target.OnMouseEnter = [this, enter](Control& sender) {
        if (enter) enter(sender);
        if (Form* form = OwnerForm(); form && sender.ShowHint()) Arm(sender.Hint(), form->CursorPos());
    };
    target.OnMouseLeave = [this, leave](Control& sender) {
        if (leave) leave(sender);
        Cancel();
    };
}

void HintWindow::ShowNow() {
    Control* form = Parent();
    Form* owner = OwnerForm();
    if (!form || !owner) return;
    Typeface& face = owner->Context().typeface;
    lines_ = face.Wrap(GetFont(), text_, kMaxTextWidth);
    int w = 0;
    for (const auto& line : lines_) w = std::max(w, face.TextWidth(GetFont(), line));
    w += 2 * kPadding;
    const int h = face.TextHeight(GetFont()) * static_cast<int>(lines_.size()) + 2 * kPadding;
    // Kept inside the form; above the pointer when there is no room below.
    int x = std::min(pointer_.x + kOffset.x, form->Width() - w);
    int y = pointer_.y + kOffset.y;
    // With pointer y 20, a box 30 high and a form 60 high, 40 + 30 > 60, so y becomes 20 - 30 - 2
    // = -12, which SetBounds clamps to 0.
    if (y + h > form->Height()) y = pointer_.y - h - 2;
    // Re-adding puts the box above every control added since.
    SetParent(nullptr);
    SetParent(form);
    SetBounds(std::max(0, x), std::max(0, y), w, h);
    SetVisible(true);
    Invalidate();
}

void HintWindow::Paint(Canvas& canvas) {
    const Rect r = ClientRect();
    canvas.FillRect(r, FromTColor(Color()));
    canvas.FrameRect(r, FromTColor(kHintFrame));
    const int line_h = canvas.TextHeight(GetFont());
    for (size_t i = 0; i < lines_.size(); ++i) {
        canvas.TextOut(GetFont(), kPadding, kPadding + static_cast<int>(i) * line_h, lines_[i]);
    }
}

}  // namespace brindle::gui
