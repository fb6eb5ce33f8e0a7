#pragma once
// The base of every control: a place in a parent, bounds, visibility,
// enabled state, cursor, hint, font and the mouse and keyboard events
// under the platform's names. A control paints itself in Paint, on a
// canvas whose origin is its top-left corner and whose clip is its bounds
// (narrowed to what needs repainting). Invalidate marks only the
// control's own rectangle for the next frame.
//
// Controls do not own each other: the program (or test) that creates them
// keeps them, and a control that is destroyed leaves its parent and its
// form. Children are painted and hit in the order they were added, the
// last one on top.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gui/canvas.h"
#include "gui/cursor.h"
#include "gui/geometry.h"
#include "gui/input_event.h"
#include "gui/typeface.h"

namespace brindle::gui {

class Form;
class TimerQueue;

class Control {
public:
    using TNotifyEvent = std::function<void(Control& sender)>;
    using TMouseEvent = std::function<void(Control& sender, TMouseButton button, int x, int y)>;
    using TMouseMoveEvent = std::function<void(Control& sender, int x, int y)>;
    // Handled set to true stops the wheel from reaching the parent.
    using TMouseWheelUpDownEvent = std::function<void(Control& sender, Point mouse, bool& handled)>;
    using TKeyEvent = std::function<void(Control& sender, uint16_t& key)>;

    // `parent` may be null for a form.
    explicit Control(Control* parent);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // Events.
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TMouseWheelUpDownEvent OnMouseWheelUp;
    TMouseWheelUpDownEvent OnMouseWheelDown;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TNotifyEvent OnResize;

    // Tree.
    Control* Parent() const { return parent_; }
    void SetParent(Control* parent);
    const std::vector<Control*>& Children() const { return children_; }
    // The form the control sits on, or null.
    Form* OwnerForm();
    // The timers of the control's window thread; the control must sit on
    // a form.
    TimerQueue& Timers();

    // Bounds, relative to the parent.
    int Left() const { return bounds_.left; }
    int Top() const { return bounds_.top; }
    int Width() const { return bounds_.Width(); }
    int Height() const { return bounds_.Height(); }
    int ClientWidth() const { return Width(); }
    int ClientHeight() const { return Height(); }
    Rect BoundsRect() const { return bounds_; }
    Rect ClientRect() const { return {0, 0, Width(), Height()}; }
    void SetBounds(int left, int top, int width, int height);
    void SetLeft(int value) { SetBounds(value, Top(), Width(), Height()); }
    void SetTop(int value) { SetBounds(Left(), value, Width(), Height()); }
    void SetWidth(int value) { SetBounds(Left(), Top(), value, Height()); }
    void SetHeight(int value) { SetBounds(Left(), Top(), Width(), value); }
    // The bounds in the form's coordinates.
    Rect AbsoluteRect() const;
    Point ScreenToClient(Point form_point) const;

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool value);
    // Visible, and so are all parents.
    bool Showing() const;
    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool value);

    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor value);
    const std::u16string& Hint() const { return hint_; }
    void SetHint(std::u16string value) { hint_ = std::move(value); }
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool value) { showHint_ = value; }

    const Font& GetFont() const { return font_; }
    void SetFont(const Font& font);
    TColor Color() const { return color_; }
    void SetColor(TColor value);

    // Marks the control's rectangle for repainting.
    void Invalidate();
    // The platform's Repaint/Refresh: here the same as Invalidate; the
    // next frame draws it.
    void Repaint() { Invalidate(); }

    // Text measuring in the control's font, for controls that size
    // themselves from text.
    int TextWidth(std::u16string_view text);
    int TextHeight();

    // The deepest visible control under `p` (client coordinates), this
    // control when no child is, or null when `p` is outside.
    Control* ControlAt(Point p);

    // Painting: the control, then its children.
    void PaintTree(Canvas& canvas);

    // Input, in client coordinates. The default handlers raise the events;
    // controls override them and call the base for "standard handling".
    virtual void MouseEnter();
    virtual void MouseLeave();
    virtual void MouseDown(TMouseButton button, int x, int y);
    virtual void MouseMove(int x, int y);
    virtual void MouseUp(TMouseButton button, int x, int y);
    virtual void Click();
    virtual void DblClick();
    // Returns true when handled.
    virtual bool MouseWheel(int delta, Point mouse);
    virtual void KeyDown(uint16_t& key);
    virtual void KeyUp(uint16_t& key);
    // A typed character (one UTF-16 unit) for the focused control.
    virtual void KeyPress(char16_t /*unit*/) {}

protected:
    virtual void Paint(Canvas& canvas);
    virtual void Resize();

private:
    Control* parent_ = nullptr;
    std::vector<Control*> children_;
    Rect bounds_;
    bool visible_ = true;
    bool enabled_ = true;
    TCursor cursor_ = TCursor::crDefault;
    std::u16string hint_;
    bool showHint_ = false;
    Font font_;
    TColor color_ = 0xF0F0F0;
};

}  // namespace brindle::gui
