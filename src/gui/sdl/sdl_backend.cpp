/*
 * Turns one borderless SDL window per form into the toolkit's window backend. Frames arrive as
 * bitmaps plus dirty rectangles, are copied into a streaming texture and are presented with an
 * optional hint box drawn on top. Input comes from SDL's single program-wide queue: whichever
 * window polls hands each SDL event, through Dispatch and the shared list of live windows, to the
 * window whose ID it carries. That window's Take turns it into InputEvents queued in its own
 * pending_ list, which PollEvent hands out one at a time.
 */
#include "gui/sdl/sdl_backend.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "base/text.h"
#include "gui/edit_box.h"
#include "gui/hint_picture.h"
#include "gui/hint_window.h"

namespace brindle::gui {

namespace {

uint16_t VirtualKey(SDL_Keycode key) {
    switch (key) {
        case SDLK_RETURN: return vk::Return;
        case SDLK_ESCAPE: return vk::Escape;
        case SDLK_SPACE: return vk::Space;
        case SDLK_LEFT: return vk::Left;
        case SDLK_UP: return vk::Up;
        case SDLK_RIGHT: return vk::Right;
        case SDLK_DOWN: return vk::Down;
        case SDLK_BACKSPACE: return vk::Back;
        case SDLK_DELETE: return vk::Delete;
        case SDLK_HOME: return vk::Home;
        case SDLK_END: return vk::End;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return vk::Shift;
        case SDLK_LCTRL:
        case SDLK_RCTRL: return vk::Ctrl;
        default: break;
    }
    // Letter keys report the upper-case character, so SDLK_c (two past SDLK_a) gives 'C'; any key
    // not listed gives 0, which Take drops.
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<uint16_t>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<uint16_t>('0' + (key - SDLK_0));
    return 0;
}

TMouseButton Button(uint8_t button) {
    // Every button other than right and middle counts as left.
    if (button == SDL_BUTTON_RIGHT) return TMouseButton::mbRight;
    if (button == SDL_BUTTON_MIDDLE) return TMouseButton::mbMiddle;
    return TMouseButton::mbLeft;
}

// The windows alive, oldest first. SDL's event queue is the program's, so
// its windows have to know each other to pass events on.
std::vector<SdlBackend*>& LiveWindows() {
    // A function-local static, so the list exists before the first window registers in it.
    static std::vector<SdlBackend*> windows;
    return windows;
}

// The window an event is for: 0 for events of no window.
uint32_t EventWindow(const SDL_Event& e) {
    // Event types not listed return 0, so Dispatch drops them.
    switch (e.type) {
        case SDL_MOUSEMOTION: return e.motion.windowID;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: return e.button.windowID;
        case SDL_MOUSEWHEEL: return e.wheel.windowID;
        case SDL_KEYDOWN:
        case SDL_KEYUP: return e.key.windowID;
        case SDL_TEXTINPUT: return e.text.windowID;
        case SDL_WINDOWEVENT: return e.window.windowID;
        default: return 0;
    }
}

}  // namespace

Expected<std::unique_ptr<SdlBackend>> SdlBackend::Create(const std::string& title, int width, int height,
                                                        SdlBackend* owner) {
    // Sizes are checked before SDL is touched, so a refused size leaves SDL's video part
    // untouched.
    if (width <= 0 || height <= 0 || width > Bitmap::kMaxSide || height > Bitmap::kMaxSide)
        return make_error("window size out of range");
    // SDL counts subsystem starts; each window starts video once here and its destructor stops it
    // once, so video stays up while any window lives.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return make_error(std::string("no window system: ") + SDL_GetError());
    // Without a display SDL falls back to drivers that draw nowhere: a
    // window there could never be seen or answered. Only an explicit
    // SDL_VIDEODRIVER (tests) asks for one of them.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && (asked == nullptr || asked[0] == 0)) {
        // No window exists yet, so the destructor would not stop video; this is done here instead.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return make_error("no window system: no display");
    }
    std::unique_ptr<SdlBackend> b(new SdlBackend());
    b->width_ = width;
    b->height_ = height;
    uint32_t flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;
    if (owner) flags |= SDL_WINDOW_SKIP_TASKBAR;
    b->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!b->window_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return make_error(std::string("cannot open a window: ") + SDL_GetError());
    }
    // Registered right after the window exists: every later error return drops `b`, and its
    // destructor then unregisters it, destroys the window and stops video.
    LiveWindows().push_back(b.get());
    // Kept above the owner where the video driver can say so; a driver
    // that cannot still shows the window.
    if (owner) (void)SDL_SetWindowModalFor(b->window_, owner->window_);
    b->renderer_ = SDL_CreateRenderer(b->window_, -1, 0);
    // A renderer without flags is asked for first; the software renderer is the fallback.
    if (!b->renderer_) b->renderer_ = SDL_CreateRenderer(b->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!b->renderer_) return make_error(std::string("cannot draw into the window: ") + SDL_GetError());
    if (!b->MakeTexture()) return make_error(std::string("cannot make the window's picture: ") + SDL_GetError());
    b->arrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    b->hand_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
    b->sizeAll_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_SIZEALL);
    // Typed characters arrive as text, apart from the keys.
    SDL_StartTextInput();
    return b;
}

SdlBackend::~SdlBackend() {
    // Unregistering first stops Dispatch from handing events to a window being torn down.
    std::erase(LiveWindows(), this);
    for (SDL_Cursor* c : {arrow_, hand_, sizeAll_})
        if (c) SDL_FreeCursor(c);
    if (hintTexture_) SDL_DestroyTexture(hintTexture_);
    // Textures go before their renderer, and the renderer before its window.
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) {
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

uint32_t SdlBackend::WindowId() const { return SDL_GetWindowID(window_); }

bool SdlBackend::MakeTexture() {
    if (texture_) SDL_DestroyTexture(texture_);
    // R, G, B, A bytes in memory, as the toolkit's pixels.
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, width_, height_);
    if (!texture_) return false;
    // Without blending, the frame's alpha bytes do not mix with whatever the renderer held before.
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    return true;
}

void SdlBackend::Present(const Bitmap& frame, std::span<const Rect> dirty) {
    // A frame whose size differs from the window's, for example one drawn before a Resize, is
    // ignored.
    if (!texture_ || frame.Width() != width_ || frame.Height() != height_) return;
    for (const Rect& r : dirty) {
        const Rect a = r.Intersect(frame.Bounds());
        if (a.Empty()) continue;
        const SDL_Rect area{a.left, a.top, a.Width(), a.Height()};
        // Each clipped rectangle is uploaded from its first pixel in the frame, with the full row
        // width times 4 bytes as the pitch.
        SDL_UpdateTexture(texture_, &area, frame.Row(a.top) + a.left, frame.Width() * 4);
    }
    Redraw();
}

void SdlBackend::Redraw() {
    // The whole texture and the hint are copied every time, because each present needs the
    // complete picture.
    if (texture_) SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    if (hintTexture_) {
        const SDL_Rect at{hintRect_.left, hintRect_.top, hintRect_.Width(), hintRect_.Height()};
        SDL_RenderCopy(renderer_, hintTexture_, nullptr, &at);
    }
    SDL_RenderPresent(renderer_);
}

void SdlBackend::SetVisible(bool visible) {
    if (visible) {
        SDL_ShowWindow(window_);
    } else {
        SDL_HideWindow(window_);
    }
}

// 255 gives full opacity (1.0) and 0 gives none.
void SdlBackend::SetOpacity(uint8_t alpha) { SDL_SetWindowOpacity(window_, static_cast<float>(alpha) / 255.0f); }

void SdlBackend::Minimize() { SDL_MinimizeWindow(window_); }

void SdlBackend::SetCursor(TCursor cursor) {
    // Any cursor other than hand point and size-all shows the arrow; if a cursor could not be
    // created, the current cursor stays.
    SDL_Cursor* c = cursor == TCursor::crHandPoint ? hand_ : cursor == TCursor::crSizeAll ? sizeAll_ : arrow_;
    if (c) SDL_SetCursor(c);
}

void SdlBackend::ShowHint(std::u16string_view text, Point at) {
    // Any earlier hint is dropped first, so an empty or undrawable text removes the old box at the
    // Redraw below.
    if (hintTexture_) SDL_DestroyTexture(hintTexture_);
    hintTexture_ = nullptr;
    hintRect_ = {};
    hint_ = std::u16string(text);
    if (!face_) face_ = Typeface::BuiltIn();
    const Bitmap box = RenderHintPicture(*face_, hint_);
    if (!box.Empty()) {
        hintTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, box.Width(),
                                         box.Height());
    }
    if (hintTexture_) {
        SDL_UpdateTexture(hintTexture_, nullptr, box.Row(0), box.Width() * 4);
        // The box has no window of its own, so it stays inside this one:
        // below and right of the pointer, above it when there is no room.
        int x = std::min(at.x + HintWindow::kOffset.x, width_ - box.Width());
        int y = at.y + HintWindow::kOffset.y;
        // The box moves above the pointer, 2 pixels clear, only when it would stick out below; the
        // max with 0 then keeps it from leaving the top.
        if (y + box.Height() > height_) y = at.y - box.Height() - 2;
        hintRect_ = Rect::FromSize(std::max(0, x), std::max(0, y), box.Width(), box.Height());
    }
    Redraw();
}

void SdlBackend::HideHint() {
    hint_.clear();
    if (!hintTexture_) return;
    SDL_DestroyTexture(hintTexture_);
    hintTexture_ = nullptr;
    hintRect_ = {};
    Redraw();
}

void SdlBackend::MoveTo(Point top_left) { SDL_SetWindowPosition(window_, top_left.x, top_left.y); }

Point SdlBackend::Position() const {
    Point at;
    SDL_GetWindowPosition(window_, &at.x, &at.y);
    return at;
}

void SdlBackend::Resize(int width, int height) {
    // Sizes are clamped, not refused: 0 becomes 1 and anything above Bitmap::kMaxSide becomes
    // kMaxSide.
    width = std::clamp(width, 1, Bitmap::kMaxSide);
    height = std::clamp(height, 1, Bitmap::kMaxSide);
    // An unchanged size keeps the current texture and its picture.
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    SDL_SetWindowSize(window_, width, height);
    // Without a texture the window shows nothing until the next size
    // that gets one; the form goes on working.
    (void)MakeTexture();
}

Rect SdlBackend::WorkArea() const {
    // A failed display lookup returns a negative index, so display 0 is asked instead.
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    SDL_Rect r{};
    // The usable bounds are tried first and the whole display second; only when both fail does the
    // window's own rectangle stand in.
    if (SDL_GetDisplayUsableBounds(display, &r) != 0 && SDL_GetDisplayBounds(display, &r) != 0) {
        // No display to ask: the window's own place is all we know.
        const Point at = Position();
        return Rect::FromSize(at.x, at.y, width_, height_);
    }
    return Rect::FromSize(r.x, r.y, r.w, r.h);
}

void SdlBackend::BringToFront() { SDL_RaiseWindow(window_); }

void SdlBackend::SetTitle(std::u16string_view title) {
    SDL_SetWindowTitle(window_, utf16_to_utf8(title).c_str());
}

void SdlBackend::Dispatch(const SDL_Event& e) {
    // Dispatch is static: whichever window polled, the target is found by the event's window ID.
    const std::vector<SdlBackend*>& windows = LiveWindows();
    if (windows.empty()) return;
    if (e.type == SDL_QUIT) {
        // The end of the program is the first window's to decide.
        windows.front()->Take(e);
        return;
    }
    const uint32_t id = EventWindow(e);
    if (id == 0) return;
    // An event whose window is no longer in the list is dropped.
    for (SdlBackend* window : windows) {
        if (window->WindowId() == id) {
            window->Take(e);
            return;
        }
    }
}

void SdlBackend::Take(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEMOTION:
            pending_.push_back({InputKind::MouseMove, e.motion.x, e.motion.y});
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            pending_.push_back({e.type == SDL_MOUSEBUTTONDOWN ? InputKind::MouseDown : InputKind::MouseUp, e.button.x,
                                e.button.y, Button(e.button.button)});
            break;
        case SDL_MOUSEWHEEL: {
            InputEvent w{InputKind::Wheel};
            // The position comes from the current mouse state, not from the wheel event.
            SDL_GetMouseState(&w.x, &w.y);
            // One wheel step becomes 120, so e.wheel.y of -1 queues -120.
            w.wheelDelta = e.wheel.y * 120;
            pending_.push_back(w);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            InputEvent k{e.type == SDL_KEYDOWN ? InputKind::KeyDown : InputKind::KeyUp};
            k.key = VirtualKey(e.key.keysym.sym);
            // Key-ups are queued just like key-downs; keys VirtualKey does not know are not
            // queued.
            if (k.key != 0) pending_.push_back(k);
            break;
        }
        case SDL_TEXTINPUT:
            // One event per UTF-16 unit, as the platform's character
            // messages.
            for (char16_t unit : utf8_to_utf16(e.text.text)) {
                InputEvent c{InputKind::Char};
                c.key = unit;
                pending_.push_back(c);
            }
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_LEAVE) pending_.push_back({InputKind::MouseLeaveWindow});
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) pending_.push_back({InputKind::CloseRequest});
            break;
        case SDL_QUIT:
            pending_.push_back({InputKind::CloseRequest});
            break;
        default:
            break;
    }
}

std::optional<InputEvent> SdlBackend::PollEvent() {
    SDL_Event e;
    while (pending_.empty() && SDL_PollEvent(&e)) Dispatch(e);
    if (pending_.empty()) return std::nullopt;
    InputEvent next = pending_.front();
    pending_.pop_front();
    return next;
}

void SdlBackend::WaitEvent(uint32_t ms) {
    // Already-queued input means no wait; otherwise at most one SDL event is taken, which may go
    // to another window, and the caller still has to call PollEvent.
    if (!pending_.empty()) return;
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, static_cast<int>(ms)) == 1) Dispatch(e);
}

}  // namespace brindle::gui
