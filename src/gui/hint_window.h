#pragma once
// A small bordered box of wrapped text that appears near the pointer once
// it has rested over a control for a while, and goes away when the pointer
// leaves. The wait runs on the window's timers, so tests drive it with a
// fake clock.
//
// The box sits below and right of the pointer so that it does not come up
// under it and steal the hover from the control it describes.

#include <memory>
#include <string>
#include <vector>

#include "gui/control.h"
#include "gui/timer.h"

namespace brindle::gui {

class HintWindow : public Control {
public:
    // The platform's default wait before a hint shows.
    static constexpr uint32_t kDelayMs = 500;
    static constexpr int kMaxTextWidth = 240;
    static constexpr int kPadding = 4;
    static constexpr Point kOffset{12, 20};

    // `form` is where the box is shown; it starts hidden.
    explicit HintWindow(Control* form);
    ~HintWindow() override;

    uint32_t Delay() const { return delay_; }
    void SetDelay(uint32_t ms) { delay_ = ms; }

    // Starts the wait for `text` at `pointer` (form coordinates); a wait
    // already running starts over.
    void Arm(std::u16string text, Point pointer);
    // Stops the wait and hides the box.
    void Cancel();
    // Shows the hint of `target` on entering it and hides it on leaving,
    // keeping whatever enter and leave handlers the target already had.
    // The handlers point back here, so the hint must outlive the target.
    void Track(Control& target);

    const std::u16string& Text() const { return text_; }
    const std::vector<std::u16string>& Lines() const { return lines_; }

protected:
    void Paint(Canvas& canvas) override;

private:
    void ShowNow();

    uint32_t delay_ = kDelayMs;
    std::u16string text_;
    std::vector<std::u16string> lines_;
    Point pointer_;
    std::unique_ptr<Timer> wait_;
};

}  // namespace brindle::gui
