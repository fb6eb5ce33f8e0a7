#pragma once
// A window: the root of a tree of controls. It turns the back end's input
// into the controls' mouse and keyboard events (enter and leave, capture
// while a button is held, click on release over the pressed control),
// keeps the dirty region and paints only that into its frame, and owns the
// window-wide state: opacity, cursor, hint, showing and closing.
//
// A form's bounds are its place and size on the screen: whenever they
// change, the back end's window follows. A form may be modal for another
// (its owner): while it shows, the owner takes no mouse or key input.

#include <cstdint>
#include <functional>
#include <optional>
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

// Where a form places itself: where its bounds say, or centred on the
// screen's work area when first shown.
enum class TPosition { poDesigned, poScreenCenter };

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
    // The form takes the window's place on the screen and gives it its
    // size; null detaches the window.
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

    // Place and size on the screen; the window follows. These hide the
    // control's versions so that every change of a form's bounds reaches
    // its window at once (Render catches any that went round them).
    void SetBounds(int left, int top, int width, int height);
    void SetLeft(int value) { SetBounds(value, Top(), Width(), Height()); }
    void SetTop(int value) { SetBounds(Left(), value, Width(), Height()); }
    void SetWidth(int value) { SetBounds(Left(), Top(), value, Height()); }
    void SetHeight(int value) { SetBounds(Left(), Top(), Width(), value); }
    TPosition Position() const { return position_; }
    void SetPosition(TPosition value) { position_ = value; }
    // Centres the form on the work area of the screen its window is on
    // (nothing without a window).
    void CentreOnScreen();
    // The top-left corner that centres a width x height window on `area`,
    // kept inside it at the top and left so the window can be grabbed.
    static Point CentredIn(const Rect& area, int width, int height);

    // Modality: while this form shows, `owner` takes no mouse or key input
    // and a press on it raises this form instead. The owner must outlive
    // the link (null removes it).
    void SetModalOwner(Form* owner);
    Form* ModalOwner() const { return modalOwner_; }
    // The modal form that keeps this one quiet now, if any.
    Form* BlockedBy() const { return blockedBy_; }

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
    // Moves the form, and so its window, on the screen.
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
    // Input that reaches an owner while its modal form shows: dropped.
    void HandleBlockedInput(const InputEvent& event);
    // Sends the bounds' position to the window when it differs from the
    // place last given.
    void SyncPlacement();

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
    // The pointer left the window since it was last seen over it.
    bool pointerOutside_ = false;
    bool alphaBlend_ = false;
    uint8_t alphaBlendValue_ = 255;
    bool freed_ = false;
    TPosition position_ = TPosition::poDesigned;
    bool centred_ = false;  // poScreenCenter is done once, at the first show
    std::optional<Point> placed_;  // where the window was last put
    Form* modalOwner_ = nullptr;
    Form* blockedBy_ = nullptr;
    // The last left press, for double clicks.
    Control* lastPress_ = nullptr;
    uint64_t lastPressTime_ = 0;
    Point lastPressPoint_;
    bool doubleClicked_ = false;  // the release after a double click clicks nothing
};

}  // namespace brindle::gui
