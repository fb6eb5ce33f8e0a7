#pragma once
// The system clipboard's Unicode text (CF_UNICODETEXT). The clipboard is
// owned by a window while written: pass the program's window handle.

#include "gui/clipboard.h"

namespace brindle::gui {

class Win32Clipboard final : public Clipboard {
public:
    // `window` is an HWND; null makes the clipboard use a hidden window
    // of its own.
    explicit Win32Clipboard(void* window = nullptr);
    ~Win32Clipboard() override;

    bool SetText(std::u16string_view text) override;
    std::optional<std::u16string> GetText() override;

private:
    bool Open();

    void* window_;
    void* own_ = nullptr;
};

}  // namespace brindle::gui
