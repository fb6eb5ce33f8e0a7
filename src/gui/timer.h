#pragma once
// Timers on the window thread, as the platform's timer component: an
// interval, an enabled flag and an OnTimer event. A TimerQueue holds the
// timers of a window thread; the message loop fires the due ones. A due
// timer fires once and is due again one interval after it fired, however
// late it was (ticks that were missed are not made up).

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "gui/clock.h"

namespace brindle::gui {

class Timer;

class TimerQueue {
public:
    explicit TimerQueue(const Clock& clock) : clock_(clock) {}
    TimerQueue(const TimerQueue&) = delete;
    TimerQueue& operator=(const TimerQueue&) = delete;

    const Clock& Time() const { return clock_; }
    // When the next enabled timer is due, if any.
    std::optional<uint64_t> NextDue() const;
    // Fires every timer due at the clock's time once; returns how many.
    int RunDue();
    // For tests on a FakeClock: moves the clock to each due time up to
    // `ms` from now in turn and fires what is due there.
    void RunFor(class FakeClock& clock, uint64_t ms);

private:
    friend class Timer;
    void Add(Timer* timer);
    void Remove(Timer* timer);

    const Clock& clock_;
    std::vector<Timer*> timers_;
};

class Timer {
public:
    explicit Timer(TimerQueue& queue, uint32_t interval = 1000, bool enabled = false);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    std::function<void(Timer&)> OnTimer;

    uint32_t Interval() const { return interval_; }
    // Restarts the wait of a running timer.
    void SetInterval(uint32_t ms);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);

private:
    friend class TimerQueue;
    TimerQueue& queue_;
    uint32_t interval_;
    bool enabled_ = false;
    uint64_t due_ = 0;
};

}  // namespace brindle::gui
