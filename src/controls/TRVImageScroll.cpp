/*
 * Runs a vertical strip of pictures, each scaled into a square cell maxImageHeight_ wide, with
 * cells stacked every maxImageHeight_ + spaceImages_ pixels. AddPicture computes each entry's
 * rectangle once, from its index. Scroll shifts position_ by one cell at once and starts the
 * timer. Each tick of OnScroll then moves every rectangle by step_ pixels until exactly one cell
 * has been covered. Paint and the mouse handlers look only at entries from the whole part of
 * position_ up to VisibleEnd, and a click reports through OnImageClick.
 */
#include "controls/TRVImageScroll.h"

#include <algorithm>
#include <cmath>

namespace brindle::controls {

namespace {

// The frame pieces: 4 x 4, opaque, one colour.
constexpr gui::TColor kFrameColor = 0xB5E7DB;  // RGB 219, 231, 181

}  // namespace

TRVImageScroll::TRVImageScroll(gui::Control* parent) : gui::Control(parent) {
    // Every one of the 16 frame pieces is the same opaque 4 x 4 square, so DrawShadowToImage draws
    // a plain frame.
    for (auto& piece : pieces_) piece = gui::Picture(gui::Bitmap(4, 4, gui::FromTColor(kFrameColor)));
    // The timer is created disabled, with the scroll speed as its interval. Only Scroll enables
    // it.
    timer_ = std::make_unique<gui::Timer>(Timers(), static_cast<uint32_t>(scrollSpeed_), false);
    timer_->OnTimer = [this](gui::Timer&) { OnScroll(); };
    Resize();
}

TRVImageScroll::~TRVImageScroll() = default;

void TRVImageScroll::Resize() {
    // The width is the cell plus a pen on each side. For example, a pen of 2 and a cell of 100
    // give 104.
    SetWidth(2 * penWidth_ + maxImageHeight_);
    gui::Control::Resize();
}

void TRVImageScroll::SetMaxImageHeight(int value) {
    // Values below 32 are raised to 32. Rectangles of pictures already added were computed with
    // the old height and are not recomputed here.
    maxImageHeight_ = std::max(value, 32);
    Resize();
    Invalidate();
}

void TRVImageScroll::SetGridLineWidth(int value) {
    // A width below 1 hides the grid and keeps the previous width. Other values are capped at 4,
    // and the pen follows the stored width.
    if (value < 1) {
        showGrid_ = false;
    } else {
        gridLineWidth_ = std::min(value, 4);
    }
    penWidth_ = gridLineWidth_;
    Invalidate();
}

void TRVImageScroll::SetScrollSpeed(int value) {
    // Clamped to 1..1000, and applied to the running timer at once.
    scrollSpeed_ = std::clamp(value, 1, 1000);
    timer_->SetInterval(static_cast<uint32_t>(scrollSpeed_));
}

gui::Rect TRVImageScroll::GetProportionall(const gui::Picture& picture, int index) const {
    const int s = maxImageHeight_;
    const int m = margin_;
    const double w = picture.Width();
    const double h = picture.Height();
    // A margin of half the cell or more leaves no inner square; one pixel
    // keeps the scale finite.
    const double inner = std::max(1, s - 2 * m);
    // Cells start every s + spaceImages_ pixels down the strip, counted from the entry's index.
    const int cell_top = index * (s + spaceImages_);
    gui::Rect r;
    if (w < h) {
        const double k = h / inner;
        r.top = cell_top + m;
        r.left = static_cast<int>(s / 2 - (w / k) * 0.5);
        r.right = static_cast<int>(w / k + r.left);
        r.bottom = s + r.top - 2 * m;
    } else {
        const double k = w / inner;
        r.right = s - m;
        r.top = static_cast<int>(cell_top + s / 2 - (h / k) * 0.5);
        r.left = m;
        r.bottom = static_cast<int>(h / k + r.top);
    }
    return r;
}

void TRVImageScroll::AddPicture(const gui::Picture& picture) {
    if (picture.Empty()) return;
    auto entry = std::make_unique<Entry>();
    entry->picture = picture;
    // The index is the entry's position at the time it is added, and it fixes the cell's place in
    // the strip.
    entry->index = rImagesCount();
    entry->rect = GetProportionall(entry->picture, entry->index);
    entries_.push_back(std::move(entry));
    if (!locked_) Invalidate();
}

void TRVImageScroll::UnlockUpdate() {
    locked_ = false;
    Invalidate();
}

int TRVImageScroll::VisibleEnd() const {
    // Counts the whole cells that fit in the height, added to the scroll position, and never
    // exceeds the number of entries.
    return std::min(rImagesCount(), static_cast<int>(Height() / maxImageHeight_ + position_));
}

bool TRVImageScroll::FindFirst() const {
    // True while entries remain below the last visible cell, which is the condition Scroll needs
    // to move forward.
    return static_cast<int>(position_ + Height() / maxImageHeight_) < rImagesCount();
}

bool TRVImageScroll::Scroll(int delta) {
    // A scroll requested while one is running is ignored rather than queued.
    if (scrolling_ || delta == 0) return true;
    if (delta > 0) {
        if (!FindFirst()) return true;
        down_ = false;
        step_ = delta;
        // The position changes by one cell at once, while the timer moves the rectangles gradually
        // to match.
        position_ += 1.0;
    } else {
        if (position_ <= 0) return true;
        down_ = true;
        step_ = -delta;
        position_ -= 1.0;
    }
    moved_ = 0;
    scrolling_ = true;
    finished_ = false;
    timer_->SetEnabled(true);
    return true;
}

void TRVImageScroll::StopScroll() {
    timer_->SetEnabled(false);
    scrolling_ = false;
}

// For example, with a cell of 110 and a step of 30, the moves are 30, 30, 30 and then 20, since
// 120 overshoots by 10. The total is exactly one cell.
void TRVImageScroll::OnScroll() {
    overshoot_ = 0;
    moved_ += step_;
    const int cell = maxImageHeight_ + spaceImages_;
    if (moved_ >= cell) {
        overshoot_ = moved_ - cell;
        finished_ = true;
    }
    // When scrolling forward, down_ is false and the pictures move up.
    const int by = (step_ - overshoot_) * (down_ ? 1 : -1);
    for (auto& e : entries_) e->rect = e->rect.Offset(0, by);
    if (finished_) StopScroll();
    Invalidate();
}

const gui::Picture* TRVImageScroll::fPicture(int index) {
    if (index < 0 || index >= rImagesCount()) return nullptr;
    const gui::Picture& picture = entries_[static_cast<size_t>(index)]->picture;
    // The selection changes only when a handler is set. The picture is returned either way.
    if (OnImageClick) {
        selected_ = index;
        OnImageClick(picture, index);
    }
    return &picture;
}

void TRVImageScroll::Paint(gui::Canvas& canvas) {
    const int s = maxImageHeight_;
    if (showGrid_) {
        const gui::Pixel black = gui::FromTColor(gui::clBlack);
        // A gap that swallows the cell would never move on: one row then.
        const int step = std::max(1, s + spaceImages_);
        // Draws one frame per cell down the control's height, whether or not a picture fills it.
        for (int y = 0; y < Height(); y += step) canvas.FrameRect({penWidth_, y, s, y + s + 1}, black, penWidth_);
    }
    if (locked_ || entries_.empty()) return;
    // Drawing starts at the whole part of the position.
    const int first = static_cast<int>(position_);
    const int end = VisibleEnd();
    for (int i = std::max(first, 0); i < end; ++i) {
        const Entry& e = *entries_[static_cast<size_t>(i)];
        canvas.Stretch(e.picture, e.rect);
        if (drawShadow_) DrawShadowToImage(canvas, e.rect);
    }
}

// Places the corners and end pieces at their natural size and stretches edge pieces 3, 8, 9 and 14
// between them. The frame starts margin_ pixels above and to the left of the picture.
void TRVImageScroll::DrawShadowToImage(gui::Canvas& c, gui::Rect r) {
    const int m = margin_;
    const auto& p = pieces_;
    auto w = [&](int n) { return p[static_cast<size_t>(n - 1)].Width(); };
    auto h = [&](int n) { return p[static_cast<size_t>(n - 1)].Height(); };
    auto draw = [&](int n, int x, int y) { c.Draw(p[static_cast<size_t>(n - 1)], x, y); };
    auto stretch = [&](int n, gui::Rect d) { c.Stretch(p[static_cast<size_t>(n - 1)], d); };
    const int L = r.left, T = r.top, R = r.right, B = r.bottom;
    draw(1, L - m, T - m);
    draw(2, L - m + w(1), T - m);
    stretch(3, {L - m + w(1) + w(2), T - m, R - m, T});
    draw(4, R - m, T - m);
    draw(5, R - m + w(4), T - m);
    draw(6, L - m, T);
    draw(7, R, T);
    stretch(8, {L - m, T + h(6), L - m + w(8), B - w(6)});
    stretch(9, {R, T + h(7), R + w(9), B - w(6)});
    draw(10, L - m, B - w(6));
    draw(11, R, B - w(6));
    draw(12, L - m, B - w(6) + h(10));
    draw(16, R, B - w(6) + h(11));
    draw(13, L - m + w(12), B - w(6) + h(10));
    const int bottom_top = B - w(6) + h(10);
    stretch(14, {L - m + w(12) + w(13), bottom_top, R - w(15), bottom_top + h(14)});
    draw(15, R - w(15), B - w(6) + h(10));
}

void TRVImageScroll::MouseDown(gui::TMouseButton button, int x, int y) {
    const int end = VisibleEnd();
    // The loop does not stop at a match, so where rectangles overlap the last hit wins. A miss
    // leaves pressed_ unchanged.
    for (int i = std::max(static_cast<int>(position_), 0); i < end; ++i) {
        const Entry& e = *entries_[static_cast<size_t>(i)];
        if (PointIntoRect({x, y}, e.rect)) pressed_ = e.index;
    }
    gui::Control::MouseDown(button, x, y);
}

void TRVImageScroll::MouseUp(gui::TMouseButton button, int x, int y) {
    const int end = VisibleEnd();
    for (int i = std::max(static_cast<int>(position_), 0); i < end && i < rImagesCount(); ++i) {
        const Entry& e = *entries_[static_cast<size_t>(i)];
        if (PointIntoRect({x, y}, e.rect) && pressed_ == e.index && OnImageClick) {
            selected_ = pressed_;
            // The handler gets a copy of the index, so any change it makes to that value is not
            // read back.
            int index = e.index;
            OnImageClick(e.picture, index);
            break;  // the handler may change the list
        }
    }
    gui::Control::MouseUp(button, x, y);
}

void TRVImageScroll::MouseMove(int x, int y) {
    // Shows the hand cursor over any visible picture and the default cursor elsewhere.
    gui::TCursor cursor = gui::TCursor::crDefault;
    const int end = VisibleEnd();
    for (int i = std::max(static_cast<int>(position_), 0); i < end; ++i) {
        if (PointIntoRect({x, y}, entries_[static_cast<size_t>(i)]->rect)) {
            cursor = gui::TCursor::crHandPoint;
            break;
        }
    }
    SetCursor(cursor);
    gui::Control::MouseMove(x, y);
}

}  // namespace brindle::controls
