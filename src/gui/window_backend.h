#pragma once
// What a form needs from the window system: showing its frames, its
// opacity (the whole window is blended with the desktop), its place and
// size on the screen, raising it, the cursor, the hint window, and the
// input that arrived. Back ends: headless (tests and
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
    // Placement on the screen, in screen pixels. The form keeps its own
    // bounds as its place on the screen and the back end follows them;
    // MoveBy is the relative form of MoveTo (dragging).
    virtual void MoveTo(Point top_left) = 0;
    // The window's top-left corner on the screen.
    virtual Point Position() const = 0;
    void MoveBy(int dx, int dy) {
        const Point at = Position();
        MoveTo({at.x + dx, at.y + dy});
    }
    // A new size for the window; the frames presented afterwards have it.
    virtual void Resize(int width, int height) = 0;
    // The part of the screen windows may use (without task bars and docks)
    // on the display that holds the window: where windows are centred.
    virtual Rect WorkArea() const = 0;
    // Raises the window above the others and gives it the input focus.
    virtual void BringToFront() = 0;
    // The window's name on the task bar and in window lists.
    virtual void SetTitle(std::u16string_view title) = 0;
    // The next input that arrived, without waiting.
    virtual std::optional<InputEvent> PollEvent() = 0;
    // Waits at most `ms` for input; back ends without a real window return
    // at once.
    virtual void WaitEvent(uint32_t ms) = 0;
};

}  // namespace brindle::gui
