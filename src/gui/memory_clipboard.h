#pragma once
// A clipboard that lives in the program: tests, and back ends without a
// system clipboard.

#include "gui/clipboard.h"

namespace brindle::gui {

class MemoryClipboard final : public Clipboard {
public:
    bool SetText(std::u16string_view text) override;
    std::optional<std::u16string> GetText() override;

private:
    std::optional<std::u16string> text_;
};

}  // namespace brindle::gui
