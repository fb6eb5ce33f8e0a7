#pragma once
// A message box with one clickable link under its text. A click on the
// link hands the address to OnOpenLink; opening it is the caller's
// business (a browser through the platform's URL opener), never a shell
// command built from the address.

#include <functional>
#include <string>

#include "gui/message_box.h"

namespace brindle::gui {

class LinkDialog : public MessageBox {
public:
    static constexpr TColor kLinkColor = 0xCC6600;

    explicit LinkDialog(Control* form);

    std::function<void(const std::u16string& address)> OnOpenLink;

    // `link_text` is shown (the address itself when empty); only OK.
    void Show(std::u16string caption, std::u16string text, std::u16string link_text, std::u16string address,
              ResultEvent on_result);

    // The link's clickable rectangle, in form coordinates.
    Rect LinkRect();

    void MouseMove(int x, int y) override;

protected:
    int ExtraHeight() override;
    void PaintExtra(Canvas& canvas, Rect area) override;
    bool ClickExtra(Point p) override;

private:
    std::u16string linkText_;
    std::u16string address_;
};

}  // namespace brindle::gui
