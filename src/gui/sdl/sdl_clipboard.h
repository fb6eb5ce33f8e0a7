#pragma once
// The desktop's clipboard text through SDL (needs SDL's video part, which
// an SdlBackend window starts).

#include "gui/clipboard.h"

namespace brindle::gui {

class SdlClipboard final : public Clipboard {
public:
    bool SetText(std::u16string_view text) override;
    std::optional<std::u16string> GetText() override;
};

}  // namespace brindle::gui
