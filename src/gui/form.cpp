#include "gui/form.h"

#include <algorithm>
#include <cstdlib>

namespace brindle::gui {

Form::Form(GuiContext context, int width, int height) : Control(nullptr), context_(context) {
    SetBounds(0, 0, width, height);
    frame_ = Bitmap(width, height);
    SetVisible(false);
}

Form::~Form() {
    // Neither side of a modal link may point at a dead form.
    if (blockedBy_ && blockedBy_->modalOwner_ == this) blockedBy_->modalOwner_ = nullptr;
    if (modalOwner_ && modalOwner_->blockedBy_ == this) modalOwner_->blockedBy_ = nullptr;
    // Children outlive the form only as orphans.
    while (!Children().empty()) Children().back()->SetParent(nullptr);
}

void Form::SetBackend(WindowBackend* backend) {
    backend_ = backend;
    placed_.reset();
    if (!backend_) return;
    // The window stays where the system opened it (or where it was left);
    // the form learns that place and gives the window its own size.
    const Point at = backend_->Position();
    placed_ = at;
    Control::SetBounds(at.x, at.y, Width(), Height());
    backend_->Resize(Width(), Height());
    backend_->SetOpacity(alphaBlend_ ? alphaBlendValue_ : 255);
    backend_->SetVisible(Visible());
}

void Form::SetBounds(int left, int top, int width, int height) {
    Control::SetBounds(left, top, width, height);
    SyncPlacement();
}

void Form::SyncPlacement() {
    if (!backend_) return;
    const Point at{Left(), Top()};
    if (placed_ == at) return;
    placed_ = at;
    backend_->MoveTo(at);
}

Point Form::CentredIn(const Rect& area, int width, int height) {
    return {std::max(area.left, area.left + (area.Width() - width) / 2),
            std::max(area.top, area.top + (area.Height() - height) / 2)};
}

void Form::CentreOnScreen() {
    if (!backend_) return;
    const Point at = CentredIn(backend_->WorkArea(), Width(), Height());
    SetBounds(at.x, at.y, Width(), Height());
}

void Form::SetModalOwner(Form* owner) {
    if (owner == modalOwner_) return;
    if (modalOwner_ && modalOwner_->blockedBy_ == this) modalOwner_->blockedBy_ = nullptr;
    modalOwner_ = owner == this ? nullptr : owner;
    if (modalOwner_ && Visible()) modalOwner_->blockedBy_ = this;
}

void Form::Show() {
    if (position_ == TPosition::poScreenCenter && !centred_ && backend_) {
        CentreOnScreen();
        centred_ = true;
    }
    SyncPlacement();
    SetVisible(true);
    InvalidateRect(ClientRect());
    if (backend_) backend_->SetVisible(true);
    if (modalOwner_) {
        modalOwner_->blockedBy_ = this;
        if (backend_) backend_->BringToFront();
    }
    if (OnShow) OnShow(*this);
}

void Form::Hide() {
    SetVisible(false);
    if (modalOwner_ && modalOwner_->blockedBy_ == this) modalOwner_->blockedBy_ = nullptr;
    if (backend_) {
        backend_->HideHint();
        backend_->SetVisible(false);
    }
}

void Form::Close() {
    if (freed_) return;
    TCloseAction action = TCloseAction::caHide;
    if (OnClose) OnClose(*this, action);
    switch (action) {
        case TCloseAction::caNone:
            break;
        case TCloseAction::caHide:
            Hide();
            break;
        case TCloseAction::caMinimize:
            if (backend_) backend_->Minimize();
            break;
        case TCloseAction::caFree:
            Hide();
            freed_ = true;
            if (OnDestroy) OnDestroy(*this);
            break;
    }
}

void Form::SetAlphaBlend(bool value) {
    alphaBlend_ = value;
    if (backend_) backend_->SetOpacity(alphaBlend_ ? alphaBlendValue_ : 255);
}

void Form::SetAlphaBlendValue(uint8_t value) {
    alphaBlendValue_ = value;
    if (backend_ && alphaBlend_) backend_->SetOpacity(value);
}

void Form::ShowHintText(std::u16string_view text) {
    if (!backend_) return;
    if (text.empty()) {
        backend_->HideHint();
    } else {
        backend_->ShowHint(text, lastMouse_);
    }
}

void Form::MoveWindowBy(int dx, int dy) { SetBounds(Left() + dx, Top() + dy, Width(), Height()); }

void Form::ControlGone(Control& control) {
    if (hovered_ == &control) hovered_ = nullptr;
    if (captured_ == &control) captured_ = nullptr;
    if (focused_ == &control) focused_ = nullptr;
    if (tracked_ == &control) tracked_ = nullptr;
    if (lastPress_ == &control) lastPress_ = nullptr;
}

void Form::CursorChanged(Control& control) {
    if (hovered_ == &control) ApplyCursor();
}

void Form::ApplyCursor() {
    if (!backend_) return;
    TCursor cursor = TCursor::crDefault;
    for (Control* c = captured_ ? captured_ : hovered_; c; c = c->Parent()) {
        if (c->Cursor() != TCursor::crDefault) {
            cursor = c->Cursor();
            break;
        }
    }
    backend_->SetCursor(cursor);
}

void Form::UpdateHover(Point p) {
    Control* now = ControlAt(p);
    if (now == hovered_) return;
    Control* was = hovered_;
    hovered_ = now;
    if (was) was->MouseLeave();
    // A leave handler may have destroyed or hidden the new control.
    if (hovered_ == now && now) now->MouseEnter();
    if (backend_) {
        if (hovered_ && hovered_->ShowHint() && !hovered_->Hint().empty()) {
            backend_->ShowHint(hovered_->Hint(), p);
        } else {
            backend_->HideHint();
        }
    }
    ApplyCursor();
}

void Form::HandleBlockedInput(const InputEvent& e) {
    switch (e.kind) {
        case InputKind::MouseDown:
            // As the platform does for a disabled owner: the press shows
            // the modal window instead.
            if (blockedBy_->Backend()) blockedBy_->Backend()->BringToFront();
            break;
        case InputKind::MouseUp:
            // A press from before the modal form showed ends here, so no
            // control keeps the pointer afterwards.
            if (captured_ && e.button == capturedButton_) captured_ = nullptr;
            break;
        case InputKind::MouseMove:
            // The pointer left the controls as far as they can tell: no
            // highlight stays on while they are out of reach.
            if (!captured_ && hovered_) HandleInput({InputKind::MouseLeaveWindow});
            break;
        default:
            break;
    }
}

void Form::HandleInput(const InputEvent& e) {
    if (blockedBy_ && e.kind != InputKind::CloseRequest && e.kind != InputKind::MouseLeaveWindow) {
        HandleBlockedInput(e);
        return;
    }
    const Point p{e.x, e.y};
    auto local = [&](Control* c) { return c->ScreenToClient(p); };
    switch (e.kind) {
        case InputKind::MouseMove: {
            lastMouse_ = p;
            pointerOutside_ = false;
            if (!captured_) UpdateHover(p);
            Control* target = captured_ ? captured_ : hovered_;
            if (target && target->Enabled()) {
                const Point l = local(target);
                target->MouseMove(l.x, l.y);
            }
            ApplyCursor();
            break;
        }
        case InputKind::MouseDown: {
            lastMouse_ = p;
            pointerOutside_ = false;
            UpdateHover(p);
            Control* target = hovered_;
            if (!target || !target->Enabled()) break;
            if (!captured_) {
                captured_ = target;
                capturedButton_ = e.button;
            }
            const Point l = local(target);
            const uint64_t now = context_.timers.Time().NowMs();
            const bool twice = e.button == TMouseButton::mbLeft && lastPress_ == target &&
                               now - lastPressTime_ <= kDoubleClickMs &&
                               std::abs(p.x - lastPressPoint_.x) <= kDoubleClickDistance &&
                               std::abs(p.y - lastPressPoint_.y) <= kDoubleClickDistance;
            if (e.button == TMouseButton::mbLeft) {
                // A third press starts over.
                lastPress_ = twice ? nullptr : target;
                lastPressTime_ = now;
                lastPressPoint_ = p;
            }
            doubleClicked_ = twice;
            tracked_ = target;
            // The platform raises the double click before the press event
            // of the second press, and no click on its release.
            if (twice) target->DblClick();
            if (tracked_) target->MouseDown(e.button, l.x, l.y);
            tracked_ = nullptr;
            break;
        }
        case InputKind::MouseUp: {
            lastMouse_ = p;
            pointerOutside_ = false;
            Control* target = captured_ ? captured_ : hovered_;
            const bool releases = captured_ && e.button == capturedButton_;
            if (releases) captured_ = nullptr;
            if (target && target->Enabled()) {
                const Point l = local(target);
                const bool inside = target->ClientRect().Contains(l);
                // The click comes before the release event, as on the
                // platform (the click is raised from the button-up message
                // before OnMouseUp).
                tracked_ = target;
                if (releases && e.button == TMouseButton::mbLeft && inside && !doubleClicked_) target->Click();
                if (releases) doubleClicked_ = false;
                // The click handler may have destroyed the control.
                if (tracked_) target->MouseUp(e.button, l.x, l.y);
                tracked_ = nullptr;
            }
            // A click handler may run for long (it pumps the loop): where
            // the pointer is now is what the pump last saw, and a pointer
            // that left the window meanwhile highlights nothing.
            if (!pointerOutside_) UpdateHover(lastMouse_);
            break;
        }
        case InputKind::Wheel: {
            lastMouse_ = p;
            pointerOutside_ = false;
            if (!captured_) UpdateHover(p);
            for (Control* c = hovered_; c; c = c->Parent()) {
                if (!c->Enabled()) continue;
                if (c->MouseWheel(e.wheelDelta, p)) break;
            }
            break;
        }
        case InputKind::KeyDown:
        case InputKind::KeyUp: {
            uint16_t key = e.key;
            Control* target = focused_ ? focused_ : this;
            if (e.kind == InputKind::KeyDown) {
                target->KeyDown(key);
            } else {
                target->KeyUp(key);
            }
            break;
        }
        case InputKind::Char:
            (focused_ ? focused_ : this)->KeyPress(static_cast<char16_t>(e.key));
            break;
        case InputKind::MouseLeaveWindow:
            pointerOutside_ = true;
            if (!captured_ && hovered_) {
                Control* was = hovered_;
                hovered_ = nullptr;
                was->MouseLeave();
                if (backend_) backend_->HideHint();
                ApplyCursor();
            }
            break;
        case InputKind::CloseRequest:
            Close();
            break;
    }
}

void Form::InvalidateRect(Rect r) { dirty_.Add(r.Intersect(ClientRect())); }

std::vector<Rect> Form::Render() {
    // A move that went round SetBounds (through the control's own setters)
    // reaches the window with the next frame.
    SyncPlacement();
    std::vector<Rect> painted;
    // Painting may change sizes (controls that fit themselves to their
    // pictures), which dirties more; a few passes settle it.
    for (int pass = 0; pass < 3 && !dirty_.Empty(); ++pass) {
        const std::vector<Rect> rects = dirty_.Rects();
        dirty_.Clear();
        Canvas canvas(frame_, &context_.typeface);
        for (const Rect& r : rects) {
            CanvasState keep(canvas);
            canvas.ClipTo(r);
            // The form paints itself even while hidden, so that it is ready
            // the moment it shows.
            Paint(canvas);
            for (Control* child : Children()) {
                if (!child->Visible()) continue;
                CanvasState child_state(canvas);
                canvas.Translate(child->Left(), child->Top());
                child->PaintTree(canvas);
            }
            painted.push_back(r);
        }
    }
    if (backend_ && !painted.empty()) backend_->Present(frame_, painted);
    return painted;
}

void Form::RenderAll() {
    InvalidateRect(ClientRect());
    Render();
}

void Form::Paint(Canvas& canvas) { canvas.FillRect(ClientRect(), FromTColor(Color())); }

void Form::Resize() {
    frame_.Resize(Width(), Height());
    if (backend_) backend_->Resize(Width(), Height());
    InvalidateRect(ClientRect());
    Control::Resize();
}

}  // namespace brindle::gui
