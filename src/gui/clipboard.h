#pragma once
// The system clipboard's text, as the edit controls and the status log use
// it. Implementations: the Win32 clipboard, SDL's, and one in memory for
// tests and windows without a system behind them.

#include <optional>
#include <string>
#include <string_view>

namespace brindle::gui {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    // Replaces the clipboard's content with `text`; false when the system
    // refused (another program holds the clipboard open).
    virtual bool SetText(std::u16string_view text) = 0;
    // The clipboard's text, or nothing when it holds no text.
    virtual std::optional<std::u16string> GetText() = 0;
};

}  // namespace brindle::gui
