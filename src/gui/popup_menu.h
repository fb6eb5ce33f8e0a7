#pragma once
// A menu of text items in our own look that pops up over a form. While it
// is up it covers the whole form, so that a click anywhere else reaches it
// and closes it rather than falling through to the control underneath.
// Hovering highlights an item; a left click on one closes the menu and
// reports the item's index; Escape closes it without a choice.

#include <functional>
#include <string>
#include <vector>

#include "gui/control.h"

namespace brindle::gui {

class PopupMenu : public Control {
public:
    static constexpr int kItemPadding = 6;
    static constexpr int kMinWidth = 80;

    // `form` is where the menu pops up; it starts hidden.
    explicit PopupMenu(Control* form);

    std::function<void(PopupMenu& sender, int index)> OnChoose;
    // Raised whenever the menu goes away, chosen or not.
    TNotifyEvent OnClose;

    void SetItems(std::vector<std::u16string> items);
    const std::vector<std::u16string>& Items() const { return items_; }

    // Shows the menu with its top-left corner at `at` (form coordinates),
    // moved inside the form when it would stick out.
    void Popup(Point at);
    void CloseUp();
    bool IsUp() const { return Visible(); }

    // The box of items, in form coordinates.
    Rect MenuRect() const { return menu_; }
    int ItemHeight();
    // The highlighted item, or -1.
    int HoverIndex() const { return hover_; }

    void MouseMove(int x, int y) override;
    void MouseLeave() override;
    void MouseUp(TMouseButton button, int x, int y) override;
    void KeyDown(uint16_t& key) override;

protected:
    void Paint(Canvas& canvas) override;

private:
    int IndexAt(Point p);
    void SetHover(int index);

    std::vector<std::u16string> items_;
    Rect menu_;
    int hover_ = -1;
};

}  // namespace brindle::gui
