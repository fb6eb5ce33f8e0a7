#pragma once
// A real window on Linux through SDL2: borderless, showing the form's
// frames, with the window's opacity, place and size, system cursors, and
// SDL's input turned into the toolkit's events. Hints are drawn over the
// frame, in the toolkit's own hint box, near the pointer.
//
// SDL has one event queue for all windows of the program: whichever window
// takes an event from it hands it to the window it belongs to, so each
// form sees only its own input.

#include <deque>
#include <memory>
#include <string>

#include "base/expected.h"
#include "gui/typeface.h"
#include "gui/window_backend.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Cursor;
union SDL_Event;

namespace brindle::gui {

class SdlBackend final : public WindowBackend {
public:
    // Opens a hidden, borderless window of the given size. SDL's video
    // part is started by the first window and stopped with the last. An
    // owned window has no taskbar entry and the window manager keeps it
    // above its owner; the owner must outlive it.
    static Expected<std::unique_ptr<SdlBackend>> Create(const std::string& title, int width, int height,
                                                        SdlBackend* owner = nullptr);
    ~SdlBackend() override;

    void Present(const Bitmap& frame, std::span<const Rect> dirty) override;
    void SetVisible(bool visible) override;
    void SetOpacity(uint8_t alpha) override;
    void Minimize() override;
    void SetCursor(TCursor cursor) override;
    void ShowHint(std::u16string_view text, Point at) override;
    void HideHint() override;
    void MoveTo(Point top_left) override;
    Point Position() const override;
    void Resize(int width, int height) override;
    Rect WorkArea() const override;
    void BringToFront() override;
    void SetTitle(std::u16string_view title) override;
    std::optional<InputEvent> PollEvent() override;
    void WaitEvent(uint32_t ms) override;

    const std::u16string& HintText() const { return hint_; }
    // Where the hint box is drawn, in window coordinates (empty: none).
    Rect HintRect() const { return hintRect_; }
    uint32_t WindowId() const;

private:
    SdlBackend() = default;
    // Gives an event taken from SDL's queue to the window it is for.
    static void Dispatch(const SDL_Event& event);
    // Queues this window's events for an SDL event meant for it.
    void Take(const SDL_Event& event);
    // A frame-sized texture for the window's picture.
    bool MakeTexture();
    // Shows the frame's texture and the hint over it.
    void Redraw();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    SDL_Cursor* arrow_ = nullptr;
    SDL_Cursor* hand_ = nullptr;
    SDL_Cursor* sizeAll_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    std::deque<InputEvent> pending_;
    std::u16string hint_;
    SDL_Texture* hintTexture_ = nullptr;
    Rect hintRect_;
    std::unique_ptr<Typeface> face_;  // for the hint box, made on first use
};

}  // namespace brindle::gui
