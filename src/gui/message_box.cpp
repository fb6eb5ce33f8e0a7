/*
 * Draws and runs the modal box. Show fills the parallel lists of button labels and results, moves
 * the box to the top of the form, lays it out and takes the focus. Layout fixes the panel, the
 * text lines and the extra room. Mouse and key handlers map a button index to its result through
 * Finish, which hides the box and then calls the callback once. ButtonRect is shared by hit
 * testing and painting, so both agree on where the buttons are.
 */
#include "gui/message_box.h"

#include <algorithm>

#include "gui/form.h"

namespace brindle::gui {

namespace {
// Colours for the box's parts.
constexpr TColor kPanelBack = 0xF4F4F4;
constexpr TColor kPanelFrame = 0x505050;
constexpr TColor kCaptionBack = 0x6B4A2E;
constexpr TColor kButtonBack = 0xE6E6E6;
constexpr TColor kButtonHover = 0xF5E2CF;
}  // namespace

MessageBox::MessageBox(Control* form) : Control(form) { SetVisible(false); }

void MessageBox::Show(std::u16string caption, std::u16string text, TMsgButtons buttons, ResultEvent on_result) {
    caption_ = std::move(caption);
    text_ = std::move(text);
    onResult_ = std::move(on_result);
    // labels_ and results_ are kept in the same order, so a button's index picks both its label
    // and its answer.
    switch (buttons) {
        case TMsgButtons::OK:
            labels_ = {u"OK"};
            results_ = {TModalResult::mrOk};
            break;
        case TMsgButtons::OKCancel:
            labels_ = {u"OK", u"Cancel"};
            results_ = {TModalResult::mrOk, TModalResult::mrCancel};
            break;
        case TMsgButtons::YesNo:
            labels_ = {u"Yes", u"No"};
            results_ = {TModalResult::mrYes, TModalResult::mrNo};
            break;
        case TMsgButtons::YesNoCancel:
            labels_ = {u"Yes", u"No", u"Cancel"};
            results_ = {TModalResult::mrYes, TModalResult::mrNo, TModalResult::mrCancel};
            break;
    }
    Control* form = Parent();
    // Without a parent or an owning form the box stores the text but does not show.
    if (!form || !OwnerForm()) return;
    // Re-adding puts the box above every control added since.
    SetParent(nullptr);
    SetParent(form);
    SetBounds(0, 0, form->Width(), form->Height());
    hoverButton_ = -1;
    Layout();
    SetVisible(true);
    OwnerForm()->SetFocus(this);
    Invalidate();
}

void MessageBox::Layout() {
    Typeface& face = OwnerForm()->Context().typeface;
    const Font& font = GetFont();
    // Example: a form 640 wide gives a panel 320 wide, and the text is wrapped to 296.
    const int width = std::min(kMaxWidth, Width() - 2 * kMargin);
    lines_ = face.Wrap(font, text_, width - 2 * kMargin);
    const int line_h = face.TextHeight(font);
    captionHeight_ = line_h + 8;
    const int text_h = line_h * static_cast<int>(lines_.size());
    const int extra_h = ExtraHeight();
    // Example: a 13-pixel line and two text lines with no extra room give 21+12+26+12+23+12 = 106.
    const int height = captionHeight_ + kMargin + text_h + (extra_h > 0 ? kMargin / 2 + extra_h : 0) + kMargin +
                       kButtonHeight + kMargin;
    // The panel is centred, but its top is never placed above the form's top.
    panel_ = Rect::FromSize((Width() - width) / 2, std::max(0, (Height() - height) / 2), width, height);
    // The extra room sits just below the text, inset by the margin. Its height is zero when a
    // derived box asks for none, and Paint then skips it.
    extra_ = Rect::FromSize(panel_.left + kMargin, panel_.top + captionHeight_ + kMargin + text_h + kMargin / 2,
                            width - 2 * kMargin, extra_h);
}

Rect MessageBox::ButtonRect(size_t index) const {
    const int n = static_cast<int>(results_.size());
    // Example: three buttons give a row of 3×75 + 2×8 = 241; in a panel 320 wide the row starts 39
    // pixels in.
    const int row = n * kButtonWidth + (n - 1) * kButtonGap;
    const int left = panel_.left + (panel_.Width() - row) / 2 + static_cast<int>(index) * (kButtonWidth + kButtonGap);
    return Rect::FromSize(left, panel_.bottom - kMargin - kButtonHeight, kButtonWidth, kButtonHeight);
}

int MessageBox::ButtonAt(Point p) const {
    for (size_t i = 0; i < results_.size(); ++i) {
        if (ButtonRect(i).Contains(p)) return static_cast<int>(i);
    }
    return -1;
}

// The visibility check makes a second Finish, say from a key press and a click, do nothing.
void MessageBox::Finish(TModalResult result) {
    if (!Visible()) return;
    SetVisible(false);
    if (Form* f = OwnerForm(); f && f->Focused() == this) f->SetFocus(nullptr);
    // Moved out first: the callback may well show the box again.
    ResultEvent done = std::move(onResult_);
    // A moved-from std::function is left in an unspecified state, so it is cleared explicitly.
    onResult_ = nullptr;
    if (done) done(result);
}

void MessageBox::MouseMove(int x, int y) {
    Control::MouseMove(x, y);
    const int hover = ButtonAt({x, y});
    // Repaints only when the hovered button changes, not on every move.
    if (hover != hoverButton_) {
        hoverButton_ = hover;
        Invalidate();
    }
}

void MessageBox::MouseUp(TMouseButton button, int x, int y) {
    Control::MouseUp(button, x, y);
    if (button != TMouseButton::mbLeft) return;
    const Point p{x, y};
    if (const int i = ButtonAt(p); i >= 0) {
        Finish(results_[static_cast<size_t>(i)]);
    } else if (panel_.Contains(p)) {
        ClickExtra(p);
    }
    // Clicks beside the panel do nothing: the box is modal.
}

void MessageBox::KeyDown(uint16_t& key) {
    Control::KeyDown(key);
    if (results_.empty()) return;
    if (key == vk::Return) Finish(results_.front());
    // With one button, front and back are the same, so Escape also answers OK.
    if (key == vk::Escape) Finish(results_.back());
}

void MessageBox::Paint(Canvas& canvas) {
    // The form behind is shaded to show it is out of reach.
    canvas.FillRect(ClientRect(), Premultiply(0, 0, 0, 64));
    canvas.FillRect(panel_, FromTColor(kPanelBack));
    const Font& font = GetFont();
    const int line_h = canvas.TextHeight(font);
    const Rect bar{panel_.left, panel_.top, panel_.right, panel_.top + captionHeight_};
    canvas.FillRect(bar, FromTColor(kCaptionBack));
    Font caption_font = font;
    caption_font.Color = clWhite;
    caption_font.Bold = true;
    // The top offset of 4 is half of the 8 added to the line height for the caption bar, which
    // centres the caption in it.
    canvas.TextOut(caption_font, bar.left + kMargin / 2, bar.top + 4, caption_);
    canvas.FrameRect(panel_, FromTColor(kPanelFrame));
    for (size_t i = 0; i < lines_.size(); ++i) {
        canvas.TextOut(font, panel_.left + kMargin, panel_.top + captionHeight_ + kMargin + static_cast<int>(i) * line_h,
                       lines_[i]);
    }
    if (extra_.Height() > 0) PaintExtra(canvas, extra_);
    for (size_t i = 0; i < labels_.size(); ++i) {
        const Rect r = ButtonRect(i);
        canvas.FillRect(r, FromTColor(static_cast<int>(i) == hoverButton_ ? kButtonHover : kButtonBack));
        canvas.FrameRect(r, FromTColor(kPanelFrame));
        const int tw = canvas.TextWidth(font, labels_[i]);
        canvas.TextOut(font, r.left + (r.Width() - tw) / 2, r.top + (r.Height() - line_h) / 2, labels_[i]);
    }
}

}  // namespace brindle::gui
