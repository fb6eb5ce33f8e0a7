/*
 * Fades the form in and out by stepping its alpha-blend value from Tick every kTickMs. FormShow
 * starts a fade-in from 0, and FormClose cancels a close and starts a fade-out from 255. When the
 * fade-out reaches 0, Tick closes the form again, and FormClose, now seeing 0, lets the form be
 * freed.
 */
#include "controls/TzuAlphaShow.h"

#include <algorithm>

namespace brindle::controls {

TzuAlphaShow::TzuAlphaShow(gui::Form& owner) : form_(owner) {
    timer_ = std::make_unique<gui::Timer>(form_.Context().timers, kTickMs, false);
    timer_->OnTimer = [this](gui::Timer&) { Tick(); };
    form_.SetAlphaBlend(true);
    form_.OnShow = [this](gui::Control&) { FormShow(); };
    form_.OnClose = [this](gui::Form&, gui::TCloseAction& action) { FormClose(action); };
}

// The form's handlers capture this object, so they are cleared before it goes.
TzuAlphaShow::~TzuAlphaShow() {
    form_.OnShow = nullptr;
    form_.OnClose = nullptr;
}

void TzuAlphaShow::SetAlphaSpeed(int value) { alphaSpeed_ = std::clamp(value, 1, 20); }

void TzuAlphaShow::FormShow() {
    if (!active_) return;
    form_.SetAlphaBlendValue(0);
    fadingIn_ = true;
    timer_->SetEnabled(true);
}

void TzuAlphaShow::FormClose(gui::TCloseAction& action) {
    if (ending_) return;
    if (AfterClose) {
        gui::TCloseAction chosen = action;
        AfterClose(form_, chosen);
        // Only caHide and caMinimize are carried out here, by hand, with the close cancelled. Any
        // other choice leaves action as the form passed it.
        if (chosen == gui::TCloseAction::caHide) {
            form_.Hide();
            action = gui::TCloseAction::caNone;
        } else if (chosen == gui::TCloseAction::caMinimize) {
            if (form_.Backend()) form_.Backend()->Minimize();
            action = gui::TCloseAction::caNone;
        }
        return;
    }
    if (!active_) return;
    if (form_.AlphaBlendValue() > 0) {
        action = gui::TCloseAction::caNone;
        // Further requests while the fade-out runs are cancelled too, but
        // do not start it over from full opacity.
        if (timer_->Enabled() && !fadingIn_) return;
    } else {
        action = gui::TCloseAction::caFree;
        if (BeforeClose) BeforeClose(form_);
        // The form is going away: no fade follows.
        return;
    }
    form_.SetAlphaBlendValue(255);
    fadingIn_ = false;
    timer_->SetEnabled(true);
}

void TzuAlphaShow::Tick() {
    if (!active_) return;
    const int alpha = form_.AlphaBlendValue();
    if (fadingIn_) {
        // At speed 5 from 0, the value goes 5, 10 … 250. At 250 the test holds, so the tick sets
        // 255, stops and raises OnShow.
        if (alpha >= 255 - alphaSpeed_) {
            form_.SetAlphaBlendValue(255);
            timer_->SetEnabled(false);
            if (OnShow) OnShow(*timer_);
        } else {
            form_.SetAlphaBlendValue(static_cast<uint8_t>(alpha + alphaSpeed_));
        }
        return;
    }
    if (alpha > alphaSpeed_) {
        form_.SetAlphaBlendValue(static_cast<uint8_t>(alpha - alphaSpeed_));
    } else if (alpha > 0) {
        // The last steps go one unit a tick.
        form_.SetAlphaBlendValue(static_cast<uint8_t>(alpha - 1));
    } else {
        // Reached only after the value hit 0: Close re-enters FormClose, which then frees the
        // form.
        timer_->SetEnabled(false);
        form_.Hide();
        form_.Close();
    }
}

}  // namespace brindle::controls
