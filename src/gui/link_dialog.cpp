/*
 * Adds a link row to the message box. The box leaves room for it through ExtraHeight, paints it
 * through PaintExtra and routes clicks inside the panel to ClickExtra. Both the painting and the
 * hit tests go through LinkRect, so the underline, the hand cursor and the clickable area all
 * cover the same span.
 */
#include "gui/link_dialog.h"

#include <algorithm>

namespace brindle::gui {

LinkDialog::LinkDialog(Control* form) : MessageBox(form) {}

void LinkDialog::Show(std::u16string caption, std::u16string text, std::u16string link_text,
                      std::u16string address, ResultEvent on_result) {
    // With no link text of its own, the address is shown instead.
    linkText_ = link_text.empty() ? address : std::move(link_text);
    address_ = std::move(address);
    MessageBox::Show(std::move(caption), std::move(text), TMsgButtons::OK, std::move(on_result));
}

// One text row plus two pixels for the underline; no row at all when nothing would be shown.
int LinkDialog::ExtraHeight() { return linkText_.empty() ? 0 : TextHeight() + 2; }

Rect LinkDialog::LinkRect() {
    const Rect area = ExtraRect();
    // Only the words are clickable, not the empty rest of the row.
    const int w = std::min(area.Width(), TextWidth(linkText_));
    return Rect::FromSize(area.left, area.top, w, area.Height());
}

void LinkDialog::PaintExtra(Canvas& canvas, Rect area) {
    Font font = GetFont();
    font.Color = kLinkColor;
    CanvasState state(canvas);
    // Clipping keeps link text that is too long inside the row; the state object restores the
    // previous clip when it goes out of scope.
    canvas.ClipTo(area);
    canvas.TextOut(font, area.left, area.top, linkText_);
    const Rect link = LinkRect();
    // A one-pixel underline along the bottom of the link rectangle.
    canvas.FillRect({link.left, link.bottom - 1, link.right, link.bottom}, FromTColor(kLinkColor));
}

void LinkDialog::MouseMove(int x, int y) {
    MessageBox::MouseMove(x, y);
    SetCursor(LinkRect().Contains({x, y}) ? TCursor::crHandPoint : TCursor::crDefault);
}

bool LinkDialog::ClickExtra(Point p) {
    // A click is used only when there is an address and it lands on the link's words.
    if (address_.empty() || !LinkRect().Contains(p)) return false;
    if (OnOpenLink) OnOpenLink(address_);
    return true;
}

}  // namespace brindle::gui
