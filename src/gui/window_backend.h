#pragma once
// What a form needs from the window system: showing its frames, its
// opacity (the whole window is blended with the desktop), the cursor, the
// hint window, and the input that arrived. Back ends: headless (tests and
// benchmarks), SDL (Linux), Win32 layered windows.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "gui/bitmap.h"
#include "gui/cursor.h"
#include "gui/geometry.h"
#include "gui/input_event.h"

namespace brindle::gui {

class WindowBackend {
public:
    virtual ~WindowBackend() = default;

    // The window's new picture; only the `dirty` rectangles changed.
    virtual void Present(const Bitmap& frame, std::span<const Rect> dirty) = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void SetOpacity(uint8_t alpha) = 0;
    virtual void Minimize() = 0;
    virtual void SetCursor(TCursor cursor) = 0;
    virtual void ShowHint(std::u16string_view text, Point at) = 0;
    virtual void HideHint() = 0;
    // Moves the window on the screen (dragging a borderless window).
    virtual void MoveBy(int dx, int dy) = 0;
    // Raises the window above the others and gives it the input focus;
    // back ends without a real window ignore it.
    virtual void BringToFront() {}
    // The next input that arrived, without waiting.
    virtual std::optional<InputEvent> PollEvent() = 0;
    // Waits at most `ms` for input; back ends without a real window return
    // at once.
    virtual void WaitEvent(uint32_t ms) = 0;
};

}  // namespace brindle::gui
