#pragma once
// A switch between texts (the install type): two end caps around the
// selected item of a list. A click selects the next item with a typing
// animation: the old text is erased from its end, one character a tick,
// then the new one typed in from the left over a row of spaces.

#include <memory>
#include <string>
#include <vector>

#include "controls/skin_types.h"
#include "gui/control.h"
#include "gui/picture.h"
#include "gui/timer.h"

namespace brindle::controls {

class VelaLabelButton : public gui::Control {
public:
    static constexpr uint32_t kTickMs = 10;

    explicit VelaLabelButton(gui::Control* parent);
    ~VelaLabelButton() override;

    TAligmentPosition AlignPosition() const { return alignPosition_; }
    void SetAlignPosition(TAligmentPosition value) { alignPosition_ = value; }
    gui::TColor FontColorMouse() const { return fontColorMouse_; }
    void SetFontColorMouse(gui::TColor value);
    gui::TColor FontColorNormal() const { return fontColorNormal_; }
    void SetFontColorNormal(gui::TColor value);
    int TextMargin() const { return textMargin_; }
    void SetTextMargin(int value);
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int value);
    const std::vector<std::u16string>& CaptionList() const { return captionList_; }
    void SetCaptionList(std::vector<std::u16string> value);
    void SetRightSkinButtonMouse(const gui::Picture& value) { SetPicture(rightMouse_, value); }
    void SetLeftSkinButtonMouse(const gui::Picture& value) { SetPicture(leftMouse_, value); }
    void SetRightSkinButton(const gui::Picture& value) { SetPicture(right_, value); }
    void SetLeftSkinButton(const gui::Picture& value) { SetPicture(left_, value); }

    void UpdateSize();
    void Stop();

    const std::u16string& ShownText() const { return shownText_; }
    int TypeIndex() const { return typeIndex_; }
    bool Animating() const { return animating_; }
    bool Typing() const { return typing_; }
    int WidestText() const { return widestText_; }
    bool CapsTaller() const { return capsTaller_; }
    bool Hovered() const { return hover_; }
    gui::Timer& AnimationTimer() { return *timer_; }

    void Click() override;
    void MouseEnter() override;
    void MouseLeave() override;

protected:
    void Paint(gui::Canvas& canvas) override;

private:
    void SetPicture(gui::Picture& slot, const gui::Picture& value);
    void Tick();

    TAligmentPosition alignPosition_ = TAligmentPosition::apLeft;
    gui::TColor fontColorMouse_ = 0;
    gui::TColor fontColorNormal_ = 0;
    int textMargin_ = 0;
    int itemIndex_ = 0;
    std::vector<std::u16string> captionList_;
    gui::Picture rightMouse_, leftMouse_, right_, left_;
    std::u16string shownText_;
    int typeIndex_ = 1;
    bool animating_ = false;
    bool typing_ = false;
    int widestText_ = 0;
    bool hover_ = false;
    bool capsTaller_ = false;
    std::unique_ptr<gui::Timer> timer_;
};

}  // namespace brindle::controls
