/*
 * Draws the selected caption between two end caps and animates a change of item on a timer.
 * SetItemIndex wraps the index and enables the timer. Tick erases shownText_ from its end, fills a
 * row of spaces with the new caption, and then calls Stop. While animating_ is set, Tick owns
 * shownText_; otherwise UpdateSize, which Paint calls first, resets it to the selected caption.
 */
#include "controls/VelaLabelButton.h"

#include <algorithm>

#include "controls/keep_place.h"

namespace brindle::controls {

VelaLabelButton::VelaLabelButton(gui::Control* parent) : gui::Control(parent) {
    right_.SetTransparent(true);
    left_.SetTransparent(true);
    // The timer runs from the start; outside an animation its ticks change
    // nothing that is seen.
    timer_ = std::make_unique<gui::Timer>(Timers(), kTickMs, true);
    timer_->OnTimer = [this](gui::Timer&) { Tick(); };
}

VelaLabelButton::~VelaLabelButton() = default;

void VelaLabelButton::SetPicture(gui::Picture& slot, const gui::Picture& value) {
    // Keeps the slot's transparent flag across the assignment, so the caps set transparent in the
    // constructor stay transparent after a new skin.
    const bool transparent = slot.Transparent();
    slot = value;
    if (transparent) slot.SetTransparent(true);
    Invalidate();
}

void VelaLabelButton::SetFontColorMouse(gui::TColor value) {
    fontColorMouse_ = value;
    Invalidate();
}

void VelaLabelButton::SetFontColorNormal(gui::TColor value) {
    fontColorNormal_ = value;
    Invalidate();
}

void VelaLabelButton::SetTextMargin(int value) {
    textMargin_ = value;
    Invalidate();
}

void VelaLabelButton::SetCaptionList(std::vector<std::u16string> value) {
    captionList_ = std::move(value);
    UpdateSize();
    Invalidate();
}

void VelaLabelButton::SetItemIndex(int value) {
    if (captionList_.empty()) return;
    const int last = static_cast<int>(captionList_.size()) - 1;
    // The index wraps both ways: with three items, 3 becomes 0 and −1 becomes 2.
    if (value > last) value = 0;
    if (value < 0) value = last;
    itemIndex_ = value;
    timer_->SetEnabled(true);
}

void VelaLabelButton::UpdateSize() {
    if (captionList_.empty()) return;
    const int index = std::clamp(itemIndex_, 0, static_cast<int>(captionList_.size()) - 1);
    if (!animating_) shownText_ = captionList_[static_cast<size_t>(index)];
    widestText_ = 0;
    // The width is sized for the widest caption, so it stays fixed as the items change.
    for (const auto& item : captionList_) widestText_ = std::max(widestText_, TextWidth(item));
    const int old_width = Width();
    const int text_height = TextHeight();
    int height = Height();
    // A tie counts as caps taller: the caps then fill the height and are drawn at the top.
    if (left_.Height() < text_height) {
        height = text_height;
        capsTaller_ = false;
    } else {
        height = left_.Height();
        capsTaller_ = true;
    }
    SetBounds(Left(), Top(), left_.Width() + right_.Width() + widestText_ + 2 * textMargin_, height);
    if (Width() != old_width) KeepPlace(*this, alignPosition_, old_width);
}

void VelaLabelButton::Paint(gui::Canvas& canvas) {
    if (left_.Empty() || right_.Empty() || captionList_.empty()) return;
    UpdateSize();
    gui::Font font = GetFont();
    font.Color = hover_ ? fontColorMouse_ : fontColorNormal_;
    const gui::Picture& left = hover_ ? leftMouse_ : left_;
    const gui::Picture& right = hover_ ? rightMouse_ : right_;
    auto cap_top = [&](const gui::Picture& cap) { return capsTaller_ ? 0 : Height() / 2 - cap.Height() / 2; };
    canvas.Stretch(left, gui::Rect::FromSize(0, cap_top(left), left.Width(), left.Height()));
    canvas.Stretch(right, gui::Rect::FromSize(Width() - right.Width(), cap_top(right), right.Width(), right.Height()));
    const int shown = canvas.TextWidth(font, shownText_);
    int x = left_.Width() + textMargin_;
    // Centres the text in the widest-text slot: with widest 80 and shown 60, x moves 10 pixels
    // right.
    if (shown < widestText_) x += (widestText_ - shown) / 2;
    canvas.TextOut(font, x, 0, shownText_);
}

void VelaLabelButton::Stop() {
    timer_->SetEnabled(false);
    animating_ = false;
    typing_ = false;
    // Back at 1 with typing_ off, so the next animation begins by erasing.
    typeIndex_ = 1;
}

void VelaLabelButton::Tick() {
    if (captionList_.empty()) return;
    const std::u16string& target = captionList_[static_cast<size_t>(itemIndex_)];
    const size_t n = target.size();
    if (shownText_.empty() && !typing_) {
        typing_ = true;
        shownText_.assign(n, u' ');
    }
    // With a six-character target, ticks at typeIndex_ 1 … 5 write positions 0 … 4. At 6, Stop
    // runs, and the paint it asks for sets the whole caption through UpdateSize. A one-character
    // target stops on the first check.
    if (static_cast<size_t>(typeIndex_) >= n) {
        Stop();
        Invalidate();
        return;
    }
    if (typing_) {
        const size_t at = static_cast<size_t>(typeIndex_ - 1);
        // A click while typing may select an item longer than the text
        // shown so far: the text grows instead of being written past.
        if (at < shownText_.size()) {
            shownText_[at] = target[at];
        } else {
            shownText_.push_back(target[at]);
        }
        ++typeIndex_;
    } else {
        shownText_.pop_back();
    }
    Invalidate();
}

void VelaLabelButton::Click() {
    typeIndex_ = 1;
    animating_ = true;
    // animating_ is set so the next UpdateSize leaves shownText_ to Tick. The base Click runs
    // after the new index is in place.
    SetItemIndex(itemIndex_ + 1);
    gui::Control::Click();
}

void VelaLabelButton::MouseEnter() {
    hover_ = true;
    Invalidate();
    gui::Control::MouseEnter();
}

void VelaLabelButton::MouseLeave() {
    hover_ = false;
    Invalidate();
    gui::Control::MouseLeave();
}

}  // namespace brindle::controls
