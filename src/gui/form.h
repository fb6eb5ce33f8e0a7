#pragma once
// A window: the root of a tree of controls. It turns the back end's input
// into the controls' mouse and keyboard events (enter and leave, capture
// while a button is held, click on release over the pressed control),
// keeps the dirty region and paints only that into its frame, and owns the
// window-wide state: opacity, cursor, hint, showing and closing.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gui/bitmap.h"
#include "gui/control.h"
#include "gui/dirty_region.h"
#include "gui/timer.h"
#include "gui/typeface.h"
#include "gui/window_backend.h"

namespace brindle::gui {

class Clipboard;

// The services a window thread shares among its forms.
struct GuiContext {
    TimerQueue& timers;
    Typeface& typeface;
};

enum class TCloseAction { caNone, caHide, caFree, caMinimize };

class Form : public Control {
public:
    // Two left presses on the same control within this time and a few
    // pixels make a double click, as the platform's default.
    static constexpr uint64_t kDoubleClickMs = 500;
    static constexpr int kDoubleClickDistance = 4;

    using TCloseEvent = std::function<void(Form& sender, TCloseAction& action)>;

    Form(GuiContext context, int width, int height);
    ~Form() override;

    GuiContext& Context() { return context_; }
    void SetBackend(WindowBackend* backend);
    WindowBackend* Backend() const { return backend_; }

    TNotifyEvent OnShow;
    TCloseEvent OnClose;
    // Raised once when the form is freed (closed with caFree).
    TNotifyEvent OnDestroy;

    // Showing and closing.
    void Show();
    void Hide();
    // Asks OnClose what to do (caHide when it says nothing) and does it.
    void Close();
    // Closed with caFree: the form is done and the program may end.
    bool Freed() const { return freed_; }

    // Opacity of the whole window.
    bool AlphaBlend() const { return alphaBlend_; }
    void SetAlphaBlend(bool value);
    uint8_t AlphaBlendValue() const { return alphaBlendValue_; }
    void SetAlphaBlendValue(uint8_t value);

    // Input from the back end.
    void HandleInput(const InputEvent& event);
    // Shows a hint at once (controls that choose their hint while the
    // pointer moves).
    void ShowHintText(std::u16string_view text);
    // Moves the window on the screen.
    void MoveWindowBy(int dx, int dy);
    // The clipboard its controls copy to and paste from (none by default);
    // the caller keeps it alive.
    void SetClipboard(Clipboard* clipboard) { clipboard_ = clipboard; }
    Clipboard* GetClipboard() const { return clipboard_; }

    // Painting.
    void InvalidateRect(Rect r);
    const DirtyRegion& Dirty() const { return dirty_; }
    // Paints the dirty region into the frame and presents it; returns the
    // rectangles painted (empty when nothing was dirty).
    std::vector<Rect> Render();
    // Everything, as the first paint.
    void RenderAll();
    const Bitmap& Frame() const { return frame_; }

    // Where the pointer was last seen, in form coordinates.
    Point CursorPos() const { return lastMouse_; }
    Control* Hovered() const { return hovered_; }
    Control* Captured() const { return captured_; }
    Control* Focused() const { return focused_; }
    void SetFocus(Control* control) { focused_ = control; }

    // Called by controls.
    void ControlGone(Control& control);
    void CursorChanged(Control& control);

protected:
    void Paint(Canvas& canvas) override;
    void Resize() override;

private:
    void UpdateHover(Point p);
    void ApplyCursor();

    GuiContext context_;
    WindowBackend* backend_ = nullptr;
    Clipboard* clipboard_ = nullptr;
    Bitmap frame_;
    DirtyRegion dirty_;
    Control* hovered_ = nullptr;
    Control* captured_ = nullptr;
    Control* focused_ = nullptr;
    Control* tracked_ = nullptr;  // the control an event is being delivered to
    TMouseButton capturedButton_ = TMouseButton::mbLeft;
    Point lastMouse_;
    bool alphaBlend_ = false;
    uint8_t alphaBlendValue_ = 255;
    bool freed_ = false;
    // The last left press, for double clicks.
    Control* lastPress_ = nullptr;
    uint64_t lastPressTime_ = 0;
    Point lastPressPoint_;
    bool doubleClicked_ = false;  // the release after a double click clicks nothing
};

}  // namespace brindle::gui
