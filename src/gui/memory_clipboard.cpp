/*
 * Holds the last text set in an optional, so GetText returns nullopt until the first SetText.
 */
#include "gui/memory_clipboard.h"

namespace brindle::gui {

bool MemoryClipboard::SetText(std::u16string_view text) {
    text_ = std::u16string(text);
    return true;
}

std::optional<std::u16string> MemoryClipboard::GetText() { return text_; }

}  // namespace brindle::gui
