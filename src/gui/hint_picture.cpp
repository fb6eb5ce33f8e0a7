#include "gui/hint_picture.h"

#include "gui/canvas.h"
#include "gui/clock.h"
#include "gui/form.h"
#include "gui/hint_window.h"
#include "gui/timer.h"

namespace brindle::gui {

namespace {
// Room for the widest box. One pixel high: a box with no room below the
// pointer goes above it, and a box above the form's top is held at 0, so
// any box lands at the top-left corner whole.
constexpr int kFormWidth = HintWindow::kMaxTextWidth + 2 * HintWindow::kPadding + 2;
constexpr int kFormHeight = 1;
}  // namespace

Bitmap RenderHintPicture(Typeface& typeface, std::u16string_view text) {
    if (text.empty()) return {};
    // A private form on a private clock: the hint lays itself out there
    // as it would inside a window.
    FakeClock clock;
    TimerQueue timers(clock);
    Form form(GuiContext{timers, typeface}, kFormWidth, kFormHeight);
    HintWindow hint(&form);
    hint.SetDelay(1);
    // Pointer placed so that the box lands at the form's top-left.
    hint.Arm(std::u16string(text), Point{-HintWindow::kOffset.x, -HintWindow::kOffset.y});
    timers.RunFor(clock, 1);
    if (!hint.Visible() || hint.Width() <= 0 || hint.Height() <= 0) return {};
    // The box paints itself straight into a picture of its size.
    Bitmap out(hint.Width(), hint.Height());
    Canvas canvas(out, &typeface);
    hint.PaintTree(canvas);
    return out;
}

}  // namespace brindle::gui
