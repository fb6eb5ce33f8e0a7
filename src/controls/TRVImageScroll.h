#pragma once
// The vertical strip of screenshots: each picture scaled into a square
// cell (keeping its aspect ratio), optionally framed, scrolled one cell at
// a time by a short timer animation; a click on a picture is reported.

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "gui/control.h"
#include "gui/picture.h"
#include "gui/timer.h"

namespace brindle::controls {

class TRVImageScroll : public gui::Control {
public:
    using TImageClickEvent = std::function<void(const gui::Picture& image, int& index)>;

    struct Entry {
        gui::Rect rect;
        int index = 0;
        gui::Picture picture;
    };

    explicit TRVImageScroll(gui::Control* parent);
    ~TRVImageScroll() override;

    int SpaceImages() const { return spaceImages_; }
    void SetSpaceImages(int value) { spaceImages_ = value; }
    int MaxImageHeight() const { return maxImageHeight_; }
    void SetMaxImageHeight(int value);
    bool ShowGrid() const { return showGrid_; }
    void SetShowGrid(bool value) { showGrid_ = value; }
    int GridLineWidth() const { return gridLineWidth_; }
    void SetGridLineWidth(int value);
    int Margin() const { return margin_; }
    void SetMargin(int value) { margin_ = value; }
    int ScrollSpeed() const { return scrollSpeed_; }
    void SetScrollSpeed(int value);
    bool DrawShadow() const { return drawShadow_; }
    void SetDrawShadow(bool value) { drawShadow_ = value; }
    TImageClickEvent OnImageClick;

    // Adds a copy of the picture. A picture without pixels has no place in
    // the strip and is skipped.
    void AddPicture(const gui::Picture& picture);
    gui::Rect GetProportionall(const gui::Picture& picture, int index) const;
    void LockUpdate() { locked_ = true; }
    void UnlockUpdate();
    // Always true.
    bool Scroll(int delta);
    void StopScroll();
    bool FindNext() const { return position_ > 0; }
    bool FindFirst() const;
    int rImagesCount() const { return static_cast<int>(entries_.size()); }
    // The picture of entry `index`, raising OnImageClick first; null for an
    // index outside the list.
    const gui::Picture* fPicture(int index);
    // Empties the list (after a failed run); nothing else changes.
    void ClearEntries() { entries_.clear(); }
    static bool PointIntoRect(gui::Point p, gui::Rect r) { return r.ContainsInclusive(p); }

    const std::vector<std::unique_ptr<Entry>>& Entries() const { return entries_; }
    double ScrollPosition() const { return position_; }
    bool Scrolling() const { return scrolling_; }
    int SelectedIndex() const { return selected_; }
    gui::Timer& AnimationTimer() { return *timer_; }

    void MouseDown(gui::TMouseButton button, int x, int y) override;
    void MouseUp(gui::TMouseButton button, int x, int y) override;
    void MouseMove(int x, int y) override;

protected:
    void Paint(gui::Canvas& canvas) override;
    void Resize() override;

private:
    void DrawShadowToImage(gui::Canvas& canvas, gui::Rect r);
    void OnScroll();
    int VisibleEnd() const;

    int spaceImages_ = 0;
    int maxImageHeight_ = 32;
    bool showGrid_ = false;
    int gridLineWidth_ = 0;
    int penWidth_ = 0;
    int margin_ = 0;
    int scrollSpeed_ = 1000;
    bool drawShadow_ = false;
    std::vector<std::unique_ptr<Entry>> entries_;
    std::array<gui::Picture, 16> pieces_;
    double position_ = 0;
    int pressed_ = 0;
    int selected_ = 0;
    std::unique_ptr<gui::Timer> timer_;
    bool scrolling_ = false;
    bool down_ = false;  // entries move towards larger y
    int step_ = 0;
    int moved_ = 0;
    int overshoot_ = 0;
    bool finished_ = false;
    bool locked_ = false;
};

}  // namespace brindle::controls
