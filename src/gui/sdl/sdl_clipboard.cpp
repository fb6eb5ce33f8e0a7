/*
 * Moves text between the toolkit's UTF-16 strings and SDL's UTF-8 clipboard, giving nothing when
 * the clipboard holds no text and freeing SDL's copy after converting it.
 */
#include "gui/sdl/sdl_clipboard.h"

#include <SDL.h>

#include "base/text.h"

namespace brindle::gui {

bool SdlClipboard::SetText(std::u16string_view text) {
    return SDL_SetClipboardText(utf16_to_utf8(text).c_str()) == 0;
}

std::optional<std::u16string> SdlClipboard::GetText() {
    if (!SDL_HasClipboardText()) return std::nullopt;
    char* text = SDL_GetClipboardText();
    if (!text) return std::nullopt;
    std::u16string out = utf8_to_utf16(text);
    SDL_free(text);
    return out;
}

}  // namespace brindle::gui
