/*
 * Implements the single-line edit control over a UTF-16 string whose caret_ and anchor_ indices
 * bound the selection. Keys, mouse and clipboard calls either move those indices through MoveCaret
 * or change the text through ReplaceSelection and DeleteRange. Each of these then rescrolls,
 * restarts the blink and repaints, and the two edits also fire OnChange. Paint reads the same
 * text, indices and scroll_, so the caret and selection line up with the drawn text.
 */
#include "gui/edit_box.h"

#include <algorithm>

#include "gui/clipboard.h"
#include "gui/form.h"

namespace brindle::gui {

namespace {

// The UTF-16 ranges of high (leading) and low (trailing) surrogates.
bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Steps never split a surrogate pair, so the caret always sits between
// whole characters.
size_t Prev(const std::u16string& s, size_t i) {
    if (i == 0) return 0;
    --i;
    // Example: in u"a\xD83D\xDE00" from 3 the step lands on 2, a low surrogate after a high one,
    // so the result is 1.
    if (i > 0 && IsLow(s[i]) && IsHigh(s[i - 1])) --i;
    return i;
}

size_t Next(const std::u16string& s, size_t i) {
    if (i >= s.size()) return s.size();
    ++i;
    // Example: in the same string from 1 the step lands on 2, which splits the pair, so the result
    // is 3; at or past the end the size is returned.
    if (i < s.size() && IsLow(s[i]) && IsHigh(s[i - 1])) ++i;
    return i;
}

void AppendUtf16(std::u16string& out, char32_t cp) {
    // U+1F600 minus 0x10000 is 0xF600, whose top ten bits 0x3D give 0xD83D and low ten bits 0x200
    // give 0xDE00.
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(cp));
    }
}

// Malformed bytes become U+FFFD rather than being dropped, so that the
// user sees something arrived.
std::u16string DecodeUtf8(std::string_view s) {
    std::u16string out;
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        int extra = 0;
        char32_t cp = 0;
        // The lead byte sets how many continuation bytes follow and the bits it contributes; for
        // 0xC3 0xA9 that is 0x03, then (0x03 << 6) | 0x29 = U+00E9.
        if (b < 0x80) {
            cp = b;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1;
            cp = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2;
            cp = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3;
            cp = b & 0x07;
        } else {
            // A stray continuation byte or an invalid lead byte yields one replacement, and the
            // scan moves on one byte.
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The last continuation byte, at i + extra, must lie inside the input; a sequence cut off
        // by the end fails here.
        bool ok = i + static_cast<size_t>(extra) < s.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((c & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        // On failure only the lead byte is consumed, so the bytes after it are decoded again on
        // their own; values past U+10FFFF and surrogate code points are refused too.
        if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        AppendUtf16(out, cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

}  // namespace

EditBox::EditBox(Control* parent) : Control(parent) {
    SetBounds(0, 0, 121, 21);
    SetColor(clWhite);
}

EditBox::~EditBox() = default;

void EditBox::SetText(std::u16string value) {
    // OnChange fires only when the stored text really differs, but the control repaints either
    // way.
    if (maxLength_ != 0 && value.size() > maxLength_) value.resize(maxLength_);
    const bool changed = value != text_;
    text_ = std::move(value);
    caret_ = anchor_ = text_.size();
    ScrollToCaret();
    Invalidate();
    if (changed && OnChange) OnChange(*this);
}

void EditBox::SetBackground(const Picture* picture) {
    background_ = picture;
    Invalidate();
}

void EditBox::SetSelection(size_t start, size_t length) {
    // The start is clamped to the text and so is the caret, so an over-long length selects to the
    // end.
    start = std::min(start, text_.size());
    anchor_ = start;
    caret_ = std::min(text_.size(), start + length);
    ScrollToCaret();
    Invalidate();
}

void EditBox::TypeChar(char16_t c) {
    // Characters below a space and DEL are refused, so tab, CR and LF never enter the text.
    if (!Enabled() || c < 0x20 || c == 0x7F) return;
    ReplaceSelection(std::u16string_view(&c, 1));
}

void EditBox::TypeUtf8(std::string_view utf8) {
    if (!Enabled()) return;
    std::u16string text = DecodeUtf8(utf8);
    // Control characters are dropped inside the decoded text rather than ending it, so u8"a\nb"
    // types "ab".
    std::erase_if(text, [](char16_t c) { return c < 0x20 || c == 0x7F; });
    if (!text.empty()) ReplaceSelection(text);
}

void EditBox::ReplaceSelection(std::u16string_view text) {
    const size_t start = SelStart();
    // kept is what stays once the selection goes. Example: limit 10 and 8 units with 3 selected
    // give kept 5, so at most 5 new units fit.
    const size_t kept = text_.size() - SelLength();
    size_t room = text.size();
    if (maxLength_ != 0) room = kept >= maxLength_ ? 0 : std::min(room, maxLength_ - kept);
    // Never leave half a surrogate pair at the cut.
    if (room > 0 && room < text.size() && IsHigh(text[room - 1])) --room;
    // With no room but a selection the selection is still deleted; with neither, nothing changes
    // and OnChange does not fire.
    if (room == 0 && SelLength() == 0) return;
    text_.replace(start, SelLength(), text.substr(0, room));
    caret_ = anchor_ = start + room;
    ScrollToCaret();
    RestartBlink();
    Invalidate();
    if (OnChange) OnChange(*this);
}

void EditBox::DeleteRange(size_t from, size_t to) {
    // An empty range is a no-op, so Backspace at the start (Prev of 0 is 0) or Delete at the end
    // fires no OnChange.
    if (from >= to) return;
    text_.erase(from, to - from);
    caret_ = anchor_ = from;
    ScrollToCaret();
    RestartBlink();
    Invalidate();
    if (OnChange) OnChange(*this);
}

void EditBox::MoveCaret(size_t pos, bool extend) {
    // extend keeps the anchor, so the selection runs from it to the new caret.
    caret_ = std::min(pos, text_.size());
    if (!extend) anchor_ = caret_;
    ScrollToCaret();
    RestartBlink();
    Invalidate();
}

void EditBox::KeyDown(uint16_t& key) {
    Control::KeyDown(key);
    // The form hands keys to the focused control even once it is disabled.
    if (!Enabled() && key != vk::Shift && key != vk::Ctrl) return;
    // The switch below still sees the key, so Ctrl+Left, for instance, moves one character as Left
    // does.
    if (ctrl_) {
        // Letter keys arrive as their upper-case virtual-key codes.
        if (key == 'A') SelectAll();
        if (key == 'C') CopyToClipboard();
        if (key == 'X') CutToClipboard();
        if (key == 'V') PasteFromClipboard();
    }
    switch (key) {
        case vk::Shift:
            shift_ = true;
            break;
        case vk::Ctrl:
            ctrl_ = true;
            break;
        case vk::Left:
            // Without shift, a selection collapses to its near edge.
            if (!shift_ && SelLength() > 0) {
                MoveCaret(SelStart(), false);
            } else {
                MoveCaret(Prev(text_, caret_), shift_);
            }
            break;
        case vk::Right:
            if (!shift_ && SelLength() > 0) {
                MoveCaret(SelStart() + SelLength(), false);
            } else {
                MoveCaret(Next(text_, caret_), shift_);
            }
            break;
        case vk::Home:
            MoveCaret(0, shift_);
            break;
        case vk::End:
            MoveCaret(text_.size(), shift_);
            break;
        case vk::Back:
            if (SelLength() > 0) {
                DeleteRange(SelStart(), SelStart() + SelLength());
            } else {
                // Prev steps over a whole surrogate pair, so Backspace removes both units of such
                // a character.
                DeleteRange(Prev(text_, caret_), caret_);
            }
            break;
        case vk::Delete:
            if (SelLength() > 0) {
                DeleteRange(SelStart(), SelStart() + SelLength());
            } else {
                DeleteRange(caret_, Next(text_, caret_));
            }
            break;
        default:
            break;
    }
}

void EditBox::KeyUp(uint16_t& key) {
    Control::KeyUp(key);
    if (key == vk::Shift) shift_ = false;
    if (key == vk::Ctrl) ctrl_ = false;
}

Clipboard* EditBox::FormClipboard() {
    Form* form = OwnerForm();
    return form ? form->GetClipboard() : nullptr;
}

void EditBox::CopyToClipboard() {
    if (SelLength() == 0) return;
    // Copying works while disabled, as it leaves the text alone.
    if (Clipboard* clipboard = FormClipboard()) clipboard->SetText(SelText());
}

void EditBox::CutToClipboard() {
    if (!Enabled() || SelLength() == 0) return;
    Clipboard* clipboard = FormClipboard();
    // The text goes only once it is safely on the clipboard.
    if (clipboard && clipboard->SetText(SelText())) DeleteRange(SelStart(), SelStart() + SelLength());
}

void EditBox::PasteFromClipboard() {
    if (!Enabled()) return;
    Clipboard* clipboard = FormClipboard();
    if (!clipboard) return;
    std::optional<std::u16string> text = clipboard->GetText();
    if (!text) return;
    // find_first_of gives npos when there is no line break, and substr then keeps the whole text.
    std::u16string line = text->substr(0, text->find_first_of(u"\r\n"));
    std::erase_if(line, [](char16_t c) { return c < 0x20 || c == 0x7F; });
    if (!line.empty()) ReplaceSelection(line);
}

size_t EditBox::IndexAt(int x) {
    // target is x in text coordinates: the padding removed and the scroll added back.
    const int target = x - kPadding + scroll_;
    // The caret goes to the nearer edge of the character under the point.
    size_t i = 0;
    int prev_edge = 0;
    while (i < text_.size()) {
        const size_t next = Next(text_, i);
        const int edge = TextWidth(std::u16string_view(text_).substr(0, next));
        // Each character splits at the midpoint of its edges, rounded up. Example: a first
        // character from 0 to 10 pixels splits at 5, so targets below 5 give index 0.
        if (target < (prev_edge + edge + 1) / 2) return i;
        prev_edge = edge;
        i = next;
    }
    return text_.size();
}

void EditBox::MouseDown(TMouseButton button, int x, int y) {
    Control::MouseDown(button, x, y);
    if (button != TMouseButton::mbLeft) return;
    Focus();
    // A shift-click extends the selection from the anchor; otherwise the caret and anchor both
    // move here and a new drag starts.
    MoveCaret(IndexAt(x), shift_);
    dragging_ = true;
}

void EditBox::MouseMove(int x, int y) {
    Control::MouseMove(x, y);
    // While dragging, the anchor stays at the press and the caret follows the mouse.
    if (dragging_) MoveCaret(IndexAt(x), true);
}

void EditBox::MouseUp(TMouseButton button, int x, int y) {
    Control::MouseUp(button, x, y);
    if (button == TMouseButton::mbLeft) dragging_ = false;
}

void EditBox::Focus() {
    Form* form = OwnerForm();
    if (!form) return;
    // Focus that comes back brings a new caret, shown again.
    if (form->Focused() != this) caretHidden_ = false;
    form->SetFocus(this);
    // The blink timer is made on the first focus only and kept afterwards.
    if (!blink_) {
        blink_ = std::make_unique<Timer>(Timers(), kBlinkMs);
        blink_->OnTimer = [this](Timer&) {
            // The form may have given the keys to another control meanwhile.
            caretShown_ = Focused() && !caretHidden_ ? !caretShown_ : false;
            Invalidate();
        };
    }
    RestartBlink();
}

void EditBox::HideCaret() {
    caretHidden_ = true;
    if (caretShown_) {
        caretShown_ = false;
        Invalidate();
    }
}

bool EditBox::Focused() {
    Form* form = OwnerForm();
    return form && form->Focused() == this;
}

void EditBox::RestartBlink() {
    if (!blink_) return;
    // A caret that just moved is shown at once, as users expect.
    caretShown_ = !caretHidden_;
    // Turning the timer off and on restarts its interval, so the next flip comes a full kBlinkMs
    // after the move.
    blink_->SetEnabled(false);
    blink_->SetEnabled(true);
}

int EditBox::CaretX() {
    return kPadding - scroll_ + TextWidth(std::u16string_view(text_).substr(0, caret_));
}

void EditBox::ScrollToCaret() {
    // The view is the width inside the padding, at least 1 for very narrow controls.
    const int view = std::max(1, Width() - 2 * kPadding);
    const int caret = TextWidth(std::u16string_view(text_).substr(0, caret_));
    // Example: view 100, caret at 150 pixels and scroll 0: 150 > 99, so scroll becomes 51 and the
    // caret sits on the view's last pixel.
    if (caret - scroll_ > view - 1) scroll_ = caret - view + 1;
    if (caret < scroll_) scroll_ = caret;
    // Do not leave empty room on the right once the text fits again.
    const int total = TextWidth(text_);
    // Example: text 120 pixels wide in a 100-pixel view allows a scroll of at most 21; text
    // narrower than the view scrolls back to 0.
    scroll_ = std::max(0, std::min(scroll_, std::max(0, total - view + 1)));
}

void EditBox::Resize() {
    Control::Resize();
    ScrollToCaret();
}

void EditBox::Paint(Canvas& canvas) {
    const Rect r = ClientRect();
    if (background_) {
        canvas.Stretch(*background_, r);
    } else {
        canvas.FillRect(r, FromTColor(Color()));
    }
    canvas.FrameRect(r, FromTColor(clBtnShadow));
    CanvasState state(canvas);
    // The clip keeps the text and caret out of the padding on both sides; the frame is drawn
    // before it.
    canvas.ClipTo({kPadding, 0, Width() - kPadding, Height()});
    const Font& font = GetFont();
    const int text_h = canvas.TextHeight(font);
    const int y = (Height() - text_h) / 2;
    const int x = kPadding - scroll_;
    if (SelLength() > 0) {
        const std::u16string_view all(text_);
        const int from = canvas.TextWidth(font, all.substr(0, SelStart()));
        const int to = canvas.TextWidth(font, all.substr(0, SelStart() + SelLength()));
        canvas.FillRect({x + from, y, x + to, y + text_h}, FromTColor(0xFFCC99));
    }
    canvas.TextOut(font, x, y, text_);
    // The caret is drawn only in the blink's shown phase while this control has the focus, one
    // pixel wide in the font's colour.
    if (caretShown_ && Focused()) {
        const int cx = x + canvas.TextWidth(font, std::u16string_view(text_).substr(0, caret_));
        canvas.FillRect({cx, y, cx + 1, y + text_h}, FromTColor(font.Color));
    }
}

}  // namespace brindle::gui
