/*
 * Keeps the few rectangles to repaint: Add merges a new rectangle with every one it touches, and
 * folds the whole list into its bounding rectangle once it exceeds kMaxRects.
 */
#include "gui/dirty_region.h"

namespace brindle::gui {

namespace {

bool Touch(const Rect& a, const Rect& b) {
    // The comparisons are inclusive, so rectangles whose edges only meet count as touching as well
    // as overlapping ones.
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

}  // namespace

void DirtyRegion::Add(Rect r) {
    if (r.Empty()) return;
    // Merging may make a rectangle touch others: repeat until it stands alone.
    bool merged = true;
    while (merged) {
        merged = false;
        for (size_t i = 0; i < rects_.size(); ++i) {
            if (Touch(rects_[i], r)) {
                r = r.Union(rects_[i]);
                rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(i));
                merged = true;
                break;
            }
        }
    }
    rects_.push_back(r);
    if (rects_.size() > kMaxRects) {
        Rect all;
        for (const Rect& x : rects_) all = all.Union(x);
        rects_.assign(1, all);
    }
}

}  // namespace brindle::gui
