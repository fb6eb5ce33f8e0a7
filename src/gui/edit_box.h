#pragma once
// A single-line edit control: a caret that blinks on the window's timers,
// a selection made by dragging or by shift with the arrows, typing,
// backspace and delete, home and end, an optional length limit and an
// optional picture behind the text. The text scrolls sideways so that the
// caret stays in sight.
//
// The form hands the control keys; typed characters arrive through
// TypeChar (one UTF-16 unit, as the back end reports them) or TypeUtf8,
// because a character is not a key. Ctrl+A selects the whole text, so that
// typing replaces it; Ctrl+C, Ctrl+X and Ctrl+V copy, cut and paste through
// the form's clipboard.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "gui/control.h"
#include "gui/picture.h"
#include "gui/timer.h"

namespace brindle::gui {

class Clipboard;

// Keys the edit control looks at beyond the arrows.
namespace vk {
inline constexpr uint16_t Back = 0x08;
inline constexpr uint16_t Shift = 0x10;
inline constexpr uint16_t Ctrl = 0x11;
inline constexpr uint16_t End = 0x23;
inline constexpr uint16_t Home = 0x24;
inline constexpr uint16_t Delete = 0x2E;
}  // namespace vk

class EditBox : public Control {
public:
    // The platform's caret blink time.
    static constexpr uint32_t kBlinkMs = 530;
    // Room between the frame and the text.
    static constexpr int kPadding = 3;

    explicit EditBox(Control* parent);
    ~EditBox() override;

    TNotifyEvent OnChange;

    const std::u16string& Text() const { return text_; }
    // Puts the caret at the end with nothing selected; cut to MaxLength.
    void SetText(std::u16string value);
    // Zero means no limit; a shorter limit does not cut existing text,
    // as the platform's edit control does not.
    size_t MaxLength() const { return maxLength_; }
    void SetMaxLength(size_t value) { maxLength_ = value; }

    // Drawn stretched over the control instead of the plain fill.
    void SetBackground(const Picture* picture);

    size_t CaretPos() const { return caret_; }
    size_t SelStart() const { return caret_ < anchor_ ? caret_ : anchor_; }
    size_t SelLength() const { return caret_ < anchor_ ? anchor_ - caret_ : caret_ - anchor_; }
    std::u16string SelText() const { return text_.substr(SelStart(), SelLength()); }
    // Selects `length` units from `start`, the caret at the far end.
    void SetSelection(size_t start, size_t length);
    void SelectAll() { SetSelection(0, text_.size()); }

    // Typing replaces the selection; control characters are ignored.
    void TypeChar(char16_t c);
    void TypeUtf8(std::string_view utf8);
    void ReplaceSelection(std::u16string_view text);

    // Through the owning form's clipboard; nothing happens without one.
    // Copy and cut take the selection (nothing when it is empty); paste
    // replaces it with the clipboard's first line, as a single-line edit
    // control does.
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();

    // Takes the form's keyboard focus and starts the caret blinking.
    void Focus();
    bool Focused();
    bool CaretShown() const { return caretShown_; }
    // Hides the caret, as the platform's HideCaret: it stays hidden while
    // the control keeps the focus and shows again once the focus comes
    // back after going elsewhere.
    void HideCaret();
    bool CaretHidden() const { return caretHidden_; }
    // How far the text is scrolled to the left, in pixels.
    int ScrollX() const { return scroll_; }
    // The caret's x in control coordinates.
    int CaretX();

    void KeyDown(uint16_t& key) override;
    void KeyPress(char16_t unit) override { TypeChar(unit); }
    void KeyUp(uint16_t& key) override;
    void MouseDown(TMouseButton button, int x, int y) override;
    void MouseMove(int x, int y) override;
    void MouseUp(TMouseButton button, int x, int y) override;

protected:
    void Paint(Canvas& canvas) override;
    void Resize() override;

private:
    size_t IndexAt(int x);
    void MoveCaret(size_t pos, bool extend);
    void DeleteRange(size_t from, size_t to);
    void ScrollToCaret();
    void RestartBlink();
    Clipboard* FormClipboard();

    std::u16string text_;
    size_t maxLength_ = 0;
    size_t caret_ = 0;
    size_t anchor_ = 0;
    int scroll_ = 0;
    bool shift_ = false;
    bool ctrl_ = false;
    bool dragging_ = false;
    bool caretShown_ = false;
    bool caretHidden_ = false;
    const Picture* background_ = nullptr;
    std::unique_ptr<Timer> blink_;
};

}  // namespace brindle::gui
