// System message boxes: task-modal and without an owner window.

#include <windows.h>

#include <string>

#include "platform/native_services.h"

namespace brindle {

namespace {

// Copies each UTF-16 unit into a wchar_t unchanged, which fits because wchar_t holds UTF-16 units
// on Windows.
std::wstring to_wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

UINT style_of(DialogKind kind, DialogButtons buttons) {
    // MB_TASKMODAL with no owner window disables the calling thread's top-level windows while the
    // box is shown.
    UINT style = MB_TASKMODAL;
    switch (kind) {
        case DialogKind::Error: style |= MB_ICONERROR; break;
        case DialogKind::Warning: style |= MB_ICONWARNING; break;
        case DialogKind::Information: style |= MB_ICONINFORMATION; break;
        case DialogKind::Question: style |= MB_ICONQUESTION; break;
    }
    switch (buttons) {
        case DialogButtons::Ok: style |= MB_OK; break;
        case DialogButtons::OkCancel: style |= MB_OKCANCEL; break;
        case DialogButtons::YesNo: style |= MB_YESNO; break;
        case DialogButtons::YesNoCancel: style |= MB_YESNOCANCEL; break;
    }
    return style;
}

class Win32Dialogs final : public Dialogs {
public:
    DialogAnswer message_box(std::u16string_view text, std::u16string_view caption, DialogKind kind,
                             DialogButtons buttons) override {
        const std::wstring wide_text = to_wide(text);
        const std::wstring wide_caption = to_wide(caption);
        // MessageBoxW returns 0 when it fails, and otherwise the ID of the button pressed.
        switch (::MessageBoxW(nullptr, wide_text.c_str(), wide_caption.c_str(), style_of(kind, buttons))) {
            case IDOK: return DialogAnswer::Ok;
            case IDYES: return DialogAnswer::Yes;
            case IDNO: return DialogAnswer::No;
            case IDCANCEL: return DialogAnswer::Cancel;
            // Any other result, including 0 on failure, takes the answer dismissed_answer gives
            // for this button set.
            default: return dismissed_answer(buttons);
        }
    }
};

}  // namespace

// The platform factory, returning the message-box implementation above.
std::unique_ptr<Dialogs> make_native_dialogs() { return std::make_unique<Win32Dialogs>(); }

}  // namespace brindle
