#pragma once
// Makes its form fade in when shown and fade out when closed, by stepping
// the form's opacity on a timer. A close request is cancelled while the
// fade-out runs; the form really closes when the fade-out ends.

#include <functional>
#include <memory>

#include "gui/form.h"
#include "gui/timer.h"

namespace brindle::controls {

class TzuAlphaShow {
public:
    static constexpr uint32_t kTickMs = 25;
    using TTimerEvent = std::function<void(gui::Timer& sender)>;
    using TCloseEvent = std::function<void(gui::Form& sender, gui::TCloseAction& action)>;
    using TFormEvent = std::function<void(gui::Form& sender)>;

    // Takes over the form's OnShow and OnClose and switches its alpha
    // blending on.
    explicit TzuAlphaShow(gui::Form& owner);
    ~TzuAlphaShow();
    TzuAlphaShow(const TzuAlphaShow&) = delete;
    TzuAlphaShow& operator=(const TzuAlphaShow&) = delete;

    bool Active() const { return active_; }
    void SetActive(bool value) { active_ = value; }
    int AlphaSpeed() const { return alphaSpeed_; }
    // 1 … 20.
    void SetAlphaSpeed(int value);
    // Raised when a fade-in reached full opacity.
    TTimerEvent OnShow;
    // When set, decides what closing does instead of the fade-out.
    TCloseEvent AfterClose;
    // Raised when, after the fade-out, the form really closes.
    TFormEvent BeforeClose;

    // The system asked whether it may end the session: closes are no
    // longer intercepted.
    void QueryEndSession() { ending_ = true; }
    bool Ending() const { return ending_; }
    bool FadingIn() const { return fadingIn_; }
    gui::Timer& FadeTimer() { return *timer_; }

private:
    void FormShow();
    void FormClose(gui::TCloseAction& action);
    void Tick();

    gui::Form& form_;
    std::unique_ptr<gui::Timer> timer_;
    bool active_ = true;
    int alphaSpeed_ = 5;
    bool fadingIn_ = false;
    bool ending_ = false;
};

}  // namespace brindle::controls
