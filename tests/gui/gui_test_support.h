#pragma once
// A form on a headless back end and a fake clock, input helpers, pictures
// made in code, and golden-image comparison.
//
// Golden images live in tests/gui/golden and tests/controls/golden. After
// a deliberate change of the drawing, regenerate them with
//   BRINDLE_UPDATE_GOLDEN=1 ctest --test-dir build/linux -R 'gui|controls'
// and look at the new pictures before committing them.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "gui/clock.h"
#include "gui/form.h"
#include "gui/headless_backend.h"
#include "gui/picture.h"
#include "gui/timer.h"
#include "gui/typeface.h"

namespace brindle::gui::test {

struct GuiHarness {
    explicit GuiHarness(int width = 200, int height = 100);

    FakeClock clock;
    TimerQueue timers{clock};
    std::unique_ptr<Typeface> face = Typeface::BuiltIn();
    HeadlessBackend backend;
    Form form;

    void Move(int x, int y) { Send({InputKind::MouseMove, x, y}); }
    void Down(int x, int y, TMouseButton b = TMouseButton::mbLeft) { Send({InputKind::MouseDown, x, y, b}); }
    void Up(int x, int y, TMouseButton b = TMouseButton::mbLeft) { Send({InputKind::MouseUp, x, y, b}); }
    void ClickAt(int x, int y) {
        Move(x, y);
        Down(x, y);
        Up(x, y);
    }
    void Wheel(int x, int y, int delta) {
        InputEvent e{InputKind::Wheel, x, y};
        e.wheelDelta = delta;
        Send(e);
    }
    void Send(const InputEvent& e) { form.HandleInput(e); }
    // Runs the timers for `ms` on the fake clock.
    void RunFor(uint64_t ms) { timers.RunFor(clock, ms); }
    // Paints what is dirty and returns the frame.
    const Bitmap& Frame() {
        form.Render();
        return form.Frame();
    }
};

// A picture filled with one opaque colour.
Picture Solid(int width, int height, TColor color);
// `frames` frames side by side (or stacked), frame i filled with colors[i].
Picture Strip(int frame_width, int frame_height, std::initializer_list<TColor> colors, bool vertical = false);

// Compares `bitmap` with golden/<name>.png under `dir` (each channel may
// differ by `tolerance`); writes it instead when BRINDLE_UPDATE_GOLDEN=1.
::testing::AssertionResult MatchesGolden(const Bitmap& bitmap, const std::string& dir, const std::string& name,
                                         int tolerance = 2);

}  // namespace brindle::gui::test
