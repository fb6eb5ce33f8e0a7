#include "gui/sdl/sdl_backend.h"

#include <SDL.h>

#include <algorithm>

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
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<uint16_t>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<uint16_t>('0' + (key - SDLK_0));
    return 0;
}

TMouseButton Button(uint8_t button) {
    if (button == SDL_BUTTON_RIGHT) return TMouseButton::mbRight;
    if (button == SDL_BUTTON_MIDDLE) return TMouseButton::mbMiddle;
    return TMouseButton::mbLeft;
}

}  // namespace

Expected<std::unique_ptr<SdlBackend>> SdlBackend::Create(const std::string& title, int width, int height) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return make_error(std::string("no window system: ") + SDL_GetError());
    std::unique_ptr<SdlBackend> b(new SdlBackend());
    b->width_ = width;
    b->height_ = height;
    b->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                  SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
    if (!b->window_) return make_error(std::string("cannot open a window: ") + SDL_GetError());
    b->renderer_ = SDL_CreateRenderer(b->window_, -1, 0);
    if (!b->renderer_) b->renderer_ = SDL_CreateRenderer(b->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!b->renderer_) return make_error(std::string("cannot draw into the window: ") + SDL_GetError());
    // R, G, B, A bytes in memory, as the toolkit's pixels.
    b->texture_ = SDL_CreateTexture(b->renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!b->texture_) return make_error(std::string("cannot make the window's picture: ") + SDL_GetError());
    SDL_SetTextureBlendMode(b->texture_, SDL_BLENDMODE_NONE);
    b->arrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    b->hand_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
    b->sizeAll_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_SIZEALL);
    // Typed characters arrive as text, apart from the keys.
    SDL_StartTextInput();
    return b;
}

SdlBackend::~SdlBackend() {
    for (SDL_Cursor* c : {arrow_, hand_, sizeAll_})
        if (c) SDL_FreeCursor(c);
    if (hintTexture_) SDL_DestroyTexture(hintTexture_);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) {
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

uint32_t SdlBackend::WindowId() const { return SDL_GetWindowID(window_); }

void SdlBackend::Present(const Bitmap& frame, std::span<const Rect> dirty) {
    if (frame.Width() != width_ || frame.Height() != height_) return;
    for (const Rect& r : dirty) {
        const Rect a = r.Intersect(frame.Bounds());
        if (a.Empty()) continue;
        const SDL_Rect area{a.left, a.top, a.Width(), a.Height()};
        SDL_UpdateTexture(texture_, &area, frame.Row(a.top) + a.left, frame.Width() * 4);
    }
    Redraw();
}

void SdlBackend::Redraw() {
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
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

void SdlBackend::SetOpacity(uint8_t alpha) { SDL_SetWindowOpacity(window_, static_cast<float>(alpha) / 255.0f); }

void SdlBackend::Minimize() { SDL_MinimizeWindow(window_); }

void SdlBackend::SetCursor(TCursor cursor) {
    SDL_Cursor* c = cursor == TCursor::crHandPoint ? hand_ : cursor == TCursor::crSizeAll ? sizeAll_ : arrow_;
    if (c) SDL_SetCursor(c);
}

void SdlBackend::ShowHint(std::u16string_view text, Point at) {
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

void SdlBackend::MoveBy(int dx, int dy) {
    int x = 0, y = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    SDL_SetWindowPosition(window_, x + dx, y + dy);
}

std::optional<InputEvent> SdlBackend::Translate(const SDL_Event& e) {
    const uint32_t id = SDL_GetWindowID(window_);
    switch (e.type) {
        case SDL_MOUSEMOTION:
            if (e.motion.windowID != id) return std::nullopt;
            return InputEvent{InputKind::MouseMove, e.motion.x, e.motion.y};
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.windowID != id) return std::nullopt;
            return InputEvent{e.type == SDL_MOUSEBUTTONDOWN ? InputKind::MouseDown : InputKind::MouseUp, e.button.x,
                              e.button.y, Button(e.button.button)};
        case SDL_MOUSEWHEEL: {
            if (e.wheel.windowID != id) return std::nullopt;
            InputEvent w{InputKind::Wheel};
            SDL_GetMouseState(&w.x, &w.y);
            w.wheelDelta = e.wheel.y * 120;
            return w;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.windowID != id) return std::nullopt;
            InputEvent k{e.type == SDL_KEYDOWN ? InputKind::KeyDown : InputKind::KeyUp};
            k.key = VirtualKey(e.key.keysym.sym);
            if (k.key == 0) return std::nullopt;
            return k;
        }
        case SDL_TEXTINPUT: {
            if (e.text.windowID != id) return std::nullopt;
            // One event per UTF-16 unit, as the platform's character
            // messages; the first goes out now, the rest wait their turn.
            const std::u16string units = utf8_to_utf16(e.text.text);
            if (units.empty()) return std::nullopt;
            for (size_t i = 1; i < units.size(); ++i) {
                InputEvent c{InputKind::Char};
                c.key = units[i];
                pending_.push_back(c);
            }
            InputEvent c{InputKind::Char};
            c.key = units[0];
            return c;
        }
        case SDL_WINDOWEVENT:
            if (e.window.windowID != id) return std::nullopt;
            if (e.window.event == SDL_WINDOWEVENT_LEAVE) return InputEvent{InputKind::MouseLeaveWindow};
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) return InputEvent{InputKind::CloseRequest};
            return std::nullopt;
        case SDL_QUIT:
            return InputEvent{InputKind::CloseRequest};
        default:
            return std::nullopt;
    }
}

std::optional<InputEvent> SdlBackend::PollEvent() {
    if (!pending_.empty()) {
        InputEvent e = pending_.front();
        pending_.pop_front();
        return e;
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (auto event = Translate(e)) return event;
    }
    return std::nullopt;
}

void SdlBackend::WaitEvent(uint32_t ms) {
    if (!pending_.empty()) return;
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, static_cast<int>(ms)) == 1) {
        // Translate may queue the rest of a typed text: this goes first.
        if (auto event = Translate(e)) pending_.push_front(*event);
    }
}

}  // namespace brindle::gui
