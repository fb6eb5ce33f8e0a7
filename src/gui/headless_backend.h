#pragma once
// A window back end without a window: tests push input into it and look at
// what the form showed (the last frame, the rectangles it repainted, the
// opacity, the cursor and the hint) and where it placed the window.

#include <deque>
#include <string>
#include <vector>

#include "gui/window_backend.h"

namespace brindle::gui {

class HeadlessBackend final : public WindowBackend {
public:
    void Present(const Bitmap& frame, std::span<const Rect> dirty) override;
    void SetVisible(bool visible) override { visible_ = visible; }
    void SetOpacity(uint8_t alpha) override { opacity_ = alpha; }
    void Minimize() override { minimized_ = true; }
    void SetCursor(TCursor cursor) override { cursor_ = cursor; }
    void ShowHint(std::u16string_view text, Point) override { hint_ = std::u16string(text); }
    void HideHint() override { hint_.clear(); }
    void MoveTo(Point top_left) override { position_ = top_left; }
    Point Position() const override { return position_; }
    void Resize(int width, int height) override {
        size_ = {width, height};
        ++resizes_;
    }
    Rect WorkArea() const override { return workArea_; }
    void BringToFront() override { ++raises_; }
    void SetTitle(std::u16string_view title) override { title_ = std::u16string(title); }
    std::optional<InputEvent> PollEvent() override;
    void WaitEvent(uint32_t) override {}

    void Push(const InputEvent& event) { events_.push_back(event); }

    const Bitmap& LastFrame() const { return frame_; }
    // The rectangles of the last Present.
    const std::vector<Rect>& LastDirty() const { return dirty_; }
    int PresentCount() const { return presents_; }
    bool IsVisible() const { return visible_; }
    bool Minimized() const { return minimized_; }
    uint8_t Opacity() const { return opacity_; }
    TCursor CurrentCursor() const { return cursor_; }
    const std::u16string& HintText() const { return hint_; }
    // The size last asked for (0 x 0 before any) and how often.
    Point Size() const { return size_; }
    int ResizeCount() const { return resizes_; }
    int RaiseCount() const { return raises_; }
    const std::u16string& Title() const { return title_; }
    // The screen the tests pretend to have.
    void SetWorkArea(Rect area) { workArea_ = area; }

private:
    std::deque<InputEvent> events_;
    std::u16string title_;
    Bitmap frame_;
    std::vector<Rect> dirty_;
    int presents_ = 0;
    bool visible_ = false;
    bool minimized_ = false;
    uint8_t opacity_ = 255;
    TCursor cursor_ = TCursor::crDefault;
    std::u16string hint_;
    Point position_;
    Point size_;
    int resizes_ = 0;
    int raises_ = 0;
    Rect workArea_{0, 0, 1920, 1040};
};

}  // namespace brindle::gui
