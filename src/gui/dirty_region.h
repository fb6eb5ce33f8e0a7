#pragma once
// The parts of a window that need repainting: a few rectangles. Touching
// or overlapping rectangles are merged; past a handful the region becomes
// their bounding rectangle, which costs less than many small paints.

#include <vector>

#include "gui/geometry.h"

namespace brindle::gui {

class DirtyRegion {
public:
    static constexpr size_t kMaxRects = 8;

    void Add(Rect r);
    void Clear() { rects_.clear(); }
    bool Empty() const { return rects_.empty(); }
    const std::vector<Rect>& Rects() const { return rects_; }

private:
    std::vector<Rect> rects_;
};

}  // namespace brindle::gui
