/*
 * Keeps a tree of controls linked by raw parent and child pointers; the root is found by walking
 * up the parents and is a Form when the control sits on one. Changes to place, size, visibility,
 * look and parent mark the affected area through Invalidate, which converts it to form coordinates
 * and passes it to the form. Painting and hit testing walk the same tree. The default input
 * handlers only raise the matching event callbacks.
 */
#include "gui/control.h"

#include <algorithm>
#include <cassert>

#include "gui/form.h"

namespace brindle::gui {

Control::Control(Control* parent) {
    if (parent) SetParent(parent);
}

Control::~Control() {
    // Children are left as orphans: their parent pointer is cleared, but they are not destroyed.
    for (Control* child : children_) child->parent_ = nullptr;
    // The form is told, unless this control is the form itself.
    if (Form* form = OwnerForm(); form && form != this) form->ControlGone(*this);
    if (parent_) {
        Invalidate();
        std::erase(parent_->children_, this);
    }
}

void Control::SetParent(Control* parent) {
    if (parent == parent_) return;
    if (parent_) {
        // The old area is invalidated and the form told before detaching, because afterwards
        // OwnerForm no longer reaches that form.
        Invalidate();
        if (Form* form = OwnerForm()) form->ControlGone(*this);
        std::erase(parent_->children_, this);
    }
    parent_ = parent;
    if (parent_) {
        parent_->children_.push_back(this);
        Invalidate();
    }
}

Form* Control::OwnerForm() {
    Control* c = this;
    while (c->parent_) c = c->parent_;
    // Null when the root of the tree is not a Form, as for a control with no parent.
    return dynamic_cast<Form*>(c);
}

TimerQueue& Control::Timers() {
    Form* form = OwnerForm();
    assert(form && "a control with timers sits on a form");
    return form->Context().timers;
}

void Control::SetBounds(int left, int top, int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    const Rect next = Rect::FromSize(left, top, width, height);
    if (next == bounds_) return;
    // Only a change of size calls Resize. A move from (0, 0, 10, 10) to (5, 0, 10, 10) repaints
    // the old and new rectangles but raises no OnResize.
    const bool resized = next.Width() != bounds_.Width() || next.Height() != bounds_.Height();
    Invalidate();
    bounds_ = next;
    Invalidate();
    if (resized) Resize();
}

Rect Control::AbsoluteRect() const {
    Rect r = bounds_;
    // Adds the offsets of every ancestor except the root, whose bounds are its place on the
    // screen.
    for (const Control* p = parent_; p && p->parent_; p = p->parent_) r = r.Offset(p->bounds_.left, p->bounds_.top);
    // A form's own bounds are its place on the screen, not in itself.
    if (!parent_) return ClientRect();
    return r;
}

Point Control::ScreenToClient(Point p) const {
    const Rect r = AbsoluteRect();
    return {p.x - r.left, p.y - r.top};
}

void Control::SetVisible(bool value) {
    if (value == visible_) return;
    // A control being hidden must invalidate first, since Invalidate does nothing once it is not
    // showing; a control being shown invalidates afterwards.
    if (visible_) Invalidate();
    visible_ = value;
    Invalidate();
}

bool Control::Showing() const {
    for (const Control* c = this; c; c = c->parent_)
        if (!c->visible_) return false;
    return true;
}

void Control::SetEnabled(bool value) {
    if (value == enabled_) return;
    enabled_ = value;
    Invalidate();
}

void Control::SetCursor(TCursor value) {
    cursor_ = value;
    if (Form* form = OwnerForm()) form->CursorChanged(*this);
}

void Control::SetFont(const Font& font) {
    if (font == font_) return;
    font_ = font;
    Invalidate();
}

void Control::SetColor(TColor value) {
    if (value == color_) return;
    color_ = value;
    Invalidate();
}

void Control::Invalidate() {
    if (!Showing()) return;
    Form* form = OwnerForm();
    if (!form) return;
    // Clipped by every parent, as the paint is.
    Rect r = AbsoluteRect();
    // The rectangle is cut by each ancestor's area, so parts lying outside a parent are not
    // repainted.
    for (const Control* p = parent_; p; p = p->parent_) r = r.Intersect(p->AbsoluteRect());
    form->InvalidateRect(r);
}

int Control::TextWidth(std::u16string_view text) {
    Form* form = OwnerForm();
    return form ? form->Context().typeface.TextWidth(font_, text) : 0;
}

int Control::TextHeight() {
    Form* form = OwnerForm();
    return form ? form->Context().typeface.TextHeight(font_) : 0;
}

Control* Control::ControlAt(Point p) {
    if (!visible_ || !ClientRect().Contains(p)) return nullptr;
    // Children are tried from the last added, which is painted on top, in the child's own
    // coordinates. A hidden control hides its children from the hit test too.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        Control* child = *it;
        if (Control* hit = child->ControlAt({p.x - child->Left(), p.y - child->Top()})) return hit;
    }
    return this;
}

void Control::PaintTree(Canvas& canvas) {
    if (!visible_) return;
    CanvasState keep(canvas);
    canvas.ClipTo(ClientRect());
    // Nothing is painted when the control lies wholly outside the current clip, and neither are
    // its children.
    if (canvas.ClipRect().Empty()) return;
    Paint(canvas);
    for (Control* child : children_) {
        if (!child->visible_) continue;
        // Each child gets its own saved state, so translations do not add up from one sibling to
        // the next.
        CanvasState child_state(canvas);
        canvas.Translate(child->Left(), child->Top());
        child->PaintTree(canvas);
    }
}

void Control::Paint(Canvas&) {}

void Control::Resize() {
    if (OnResize) OnResize(*this);
}

void Control::MouseEnter() {
    if (OnMouseEnter) OnMouseEnter(*this);
}

void Control::MouseLeave() {
    if (OnMouseLeave) OnMouseLeave(*this);
}

void Control::MouseDown(TMouseButton button, int x, int y) {
    if (OnMouseDown) OnMouseDown(*this, button, x, y);
}

void Control::MouseMove(int x, int y) {
    if (OnMouseMove) OnMouseMove(*this, x, y);
}

void Control::MouseUp(TMouseButton button, int x, int y) {
    if (OnMouseUp) OnMouseUp(*this, button, x, y);
}

void Control::Click() {
    if (OnClick) OnClick(*this);
}

void Control::DblClick() {
    if (OnDblClick) OnDblClick(*this);
}

bool Control::MouseWheel(int delta, Point mouse) {
    // A zero delta raises neither event and reports the wheel as unhandled.
    bool handled = false;
    if (delta > 0 && OnMouseWheelUp) OnMouseWheelUp(*this, mouse, handled);
    if (delta < 0 && OnMouseWheelDown) OnMouseWheelDown(*this, mouse, handled);
    return handled;
}

void Control::KeyDown(uint16_t& key) {
    if (OnKeyDown) OnKeyDown(*this, key);
}

void Control::KeyUp(uint16_t& key) {
    if (OnKeyUp) OnKeyUp(*this, key);
}

}  // namespace brindle::gui
