#pragma once
// A label that scrolls its word-wrapped caption by whole lines. Every draw
// of an enabled label with text reports the scroll range through
// OnCaptionChange (Max = lines that do not fit, Min = 0); the owner picks
// the first line shown by writing ScrollPos. A ScrollPos beyond the last
// line keeps the line shown last.

#include <functional>

#include "gui/label.h"

namespace brindle::controls {

class TRVLabel : public gui::TLabel {
public:
    using TChangingEvent = std::function<void(gui::Control& sender, int& max, int& min)>;

    explicit TRVLabel(gui::Control* parent);

    TChangingEvent OnCaptionChange;

    int ScrollPos() const { return scrollPos_; }
    void SetScrollPos(int value);
    // Lines of the caption wrapped at the label's width.
    int GetAllLinesCount();

    int CurrentVisibleLine() const { return currentVisibleLine_; }
    int TxtHeight() const { return txtHeight_; }
    int AllLinesCount() const { return allLinesCount_; }

protected:
    void DoDrawText(gui::Canvas& canvas, gui::Rect rect, const std::vector<std::u16string>& lines) override;

private:
    bool CalcScrollParam();

    int txtHeight_ = 0;
    int currentVisibleLine_ = 0;
    int scrollPos_ = 0;
    int allLinesCount_ = 0;
};

// The description label: a TRVLabel with a settable font colour.
class VelaLabel : public TRVLabel {
public:
    explicit VelaLabel(gui::Control* parent) : TRVLabel(parent) {}

    gui::TColor FontColor() const { return fontColor_; }
    void SetFontColor(gui::TColor value) {
        fontColor_ = value;
        gui::Font font = GetFont();
        font.Color = value;
        SetFont(font);
    }

private:
    gui::TColor fontColor_ = 0;
};

}  // namespace brindle::controls
