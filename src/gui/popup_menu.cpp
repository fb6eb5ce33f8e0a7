/*
 * Keeps a list of text items, a box rectangle and a hovered index for a menu that, when popped up,
 * stretches over its whole form and paints only the box. Popup sizes and places the box and takes
 * focus. Mouse moves go through IndexAt and repaint only when the hovered index changes. A left
 * release on an item, a release outside the box, or Escape goes through CloseUp, which raises
 * OnClose before MouseUp raises OnChoose.
 */
#include "gui/popup_menu.h"

#include <algorithm>

#include "gui/form.h"

namespace brindle::gui {

namespace {
constexpr TColor kMenuBack = 0xF7F7F7;
constexpr TColor kMenuFrame = 0x808080;
constexpr TColor kHoverBack = 0xF0D8C0;
}  // namespace

PopupMenu::PopupMenu(Control* form) : Control(form) { SetVisible(false); }

void PopupMenu::SetItems(std::vector<std::u16string> items) {
    items_ = std::move(items);
    hover_ = -1;
    Invalidate();
}

// The halving rounds an odd padding down: with kItemPadding 6 a row is text height + 6, and 7
// would also add 6.
int PopupMenu::ItemHeight() { return TextHeight() + 2 * (kItemPadding / 2); }

void PopupMenu::Popup(Point at) {
    Control* form = Parent();
    if (!form) return;
    // Re-adding puts the menu above every control added since.
    SetParent(nullptr);
    SetParent(form);
    SetBounds(0, 0, form->Width(), form->Height());
    int w = kMinWidth;
    // The box is as wide as the widest item plus padding on both sides, and never narrower than
    // kMinWidth.
    for (const auto& item : items_) w = std::max(w, TextWidth(item) + 2 * kItemPadding);
    // The extra 2 is the one-pixel frame at the top and bottom.
    const int h = ItemHeight() * static_cast<int>(items_.size()) + 2;
    // On a 300-wide form, a 100-wide box asked at x 250 moves to 200; a box wider than the form
    // starts at 0.
    const int x = std::max(0, std::min(at.x, form->Width() - w));
    const int y = std::max(0, std::min(at.y, form->Height() - h));
    menu_ = Rect::FromSize(x, y, w, h);
    hover_ = -1;
    SetVisible(true);
    if (Form* f = OwnerForm()) f->SetFocus(this);
    Invalidate();
}

void PopupMenu::CloseUp() {
    if (!Visible()) return;
    SetVisible(false);
    hover_ = -1;
    if (Form* f = OwnerForm(); f && f->Focused() == this) f->SetFocus(nullptr);
    if (OnClose) OnClose(*this);
}

int PopupMenu::IndexAt(Point p) {
    // The one-pixel frame belongs to no item (and -1 / h would round to 0).
    const Rect inner{menu_.left + 1, menu_.top + 1, menu_.right - 1, menu_.bottom - 1};
    if (!inner.Contains(p)) return -1;
    // Rows start one pixel below the box top: with 20-pixel rows and the top at 50, y 71 gives
    // (71-50-1)/20 = 1.
    const int i = (p.y - menu_.top - 1) / std::max(1, ItemHeight());
    return i >= 0 && i < static_cast<int>(items_.size()) ? i : -1;
}

void PopupMenu::SetHover(int index) {
    if (index == hover_) return;
    hover_ = index;
    Invalidate();
}

void PopupMenu::MouseMove(int x, int y) {
    Control::MouseMove(x, y);
    SetHover(IndexAt({x, y}));
}

void PopupMenu::MouseLeave() {
    Control::MouseLeave();
    SetHover(-1);
}

void PopupMenu::MouseUp(TMouseButton button, int x, int y) {
    Control::MouseUp(button, x, y);
    const Point p{x, y};
    if (!menu_.Contains(p)) {
        CloseUp();
        return;
    }
    // A click on the frame or with another button keeps the menu up.
    const int index = IndexAt(p);
    if (button != TMouseButton::mbLeft || index < 0) return;
    CloseUp();
    if (OnChoose) OnChoose(*this, index);
}

void PopupMenu::KeyDown(uint16_t& key) {
    Control::KeyDown(key);
    if (key == vk::Escape) CloseUp();
}

void PopupMenu::Paint(Canvas& canvas) {
    canvas.FillRect(menu_, FromTColor(kMenuBack));
    canvas.FrameRect(menu_, FromTColor(kMenuFrame));
    const Font& font = GetFont();
    const int item_h = ItemHeight();
    for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
        const Rect row = Rect::FromSize(menu_.left + 1, menu_.top + 1 + i * item_h, menu_.Width() - 2, item_h);
        if (i == hover_) canvas.FillRect(row, FromTColor(kHoverBack));
        canvas.TextOut(font, row.left + kItemPadding - 1, row.top + kItemPadding / 2, items_[static_cast<size_t>(i)]);
    }
}

}  // namespace brindle::gui
