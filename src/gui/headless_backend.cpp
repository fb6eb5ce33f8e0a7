/*
 * Stores what a window would show and queues test input: PollEvent returns pushed events first in,
 * first out, or nothing when the queue is empty.
 */
#include "gui/headless_backend.h"

namespace brindle::gui {

void HeadlessBackend::Present(const Bitmap& frame, std::span<const Rect> dirty) {
    // Only the changed parts are copied, as a real window would.
    if (frame_.Width() != frame.Width() || frame_.Height() != frame.Height()) {
        // After a size change the old picture no longer matches, so the whole frame is taken
        // whatever the dirty list says.
        frame_ = frame;
    } else {
        for (const Rect& r : dirty) {
            const Rect a = r.Intersect(frame.Bounds());
            for (int y = a.top; y < a.bottom; ++y)
                std::copy(frame.Row(y) + a.left, frame.Row(y) + a.right, frame_.Row(y) + a.left);
        }
    }
    dirty_.assign(dirty.begin(), dirty.end());
    ++presents_;
}

std::optional<InputEvent> HeadlessBackend::PollEvent() {
    if (events_.empty()) return std::nullopt;
    InputEvent e = events_.front();
    events_.pop_front();
    return e;
}

}  // namespace brindle::gui
