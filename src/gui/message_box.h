#pragma once
// A task-modal message box in our own look: a caption bar, wrapped text
// and a row of buttons, centred on the form. While it is up it covers the
// whole form and takes the keys, so nothing underneath can be clicked or
// typed into. The answer comes back through a callback, because the
// window thread must keep running its loop while the box waits.
//
// Return presses the first button; Escape the last (Cancel or No), or OK
// when that is the only one.

#include <functional>
#include <string>
#include <vector>

#include "gui/control.h"

namespace brindle::gui {

enum class TMsgButtons { OK, OKCancel, YesNo, YesNoCancel };
enum class TModalResult { mrOk, mrCancel, mrYes, mrNo };

class MessageBox : public Control {
public:
    using ResultEvent = std::function<void(TModalResult result)>;

    static constexpr int kMaxWidth = 320;
    static constexpr int kMargin = 12;
    static constexpr int kButtonWidth = 75;
    static constexpr int kButtonHeight = 23;
    static constexpr int kButtonGap = 8;

    // `form` is the form the box keeps busy; it starts hidden.
    explicit MessageBox(Control* form);

    void Show(std::u16string caption, std::u16string text, TMsgButtons buttons, ResultEvent on_result);
    bool IsUp() const { return Visible(); }

    // Where things are, in form coordinates, for hit tests and tests.
    Rect PanelRect() const { return panel_; }
    Rect ButtonRect(size_t index) const;
    size_t ButtonCount() const { return results_.size(); }
    const std::vector<std::u16string>& TextLines() const { return lines_; }

    void MouseMove(int x, int y) override;
    void MouseUp(TMouseButton button, int x, int y) override;
    void KeyDown(uint16_t& key) override;

protected:
    // Room a derived box wants between the text and the buttons.
    virtual int ExtraHeight() { return 0; }
    // Paints that room; `area` is in form coordinates.
    virtual void PaintExtra(Canvas& canvas, Rect area) { (void)canvas, (void)area; }
    // A left click inside the panel but on no button; true when used.
    virtual bool ClickExtra(Point p) { return (void)p, false; }
    Rect ExtraRect() const { return extra_; }
    void Finish(TModalResult result);

    void Paint(Canvas& canvas) override;

private:
    void Layout();
    int ButtonAt(Point p) const;

    std::u16string caption_;
    std::u16string text_;
    std::vector<std::u16string> lines_;
    std::vector<std::u16string> labels_;
    std::vector<TModalResult> results_;
    ResultEvent onResult_;
    Rect panel_;
    Rect extra_;
    int captionHeight_ = 0;
    int hoverButton_ = -1;
};

}  // namespace brindle::gui
