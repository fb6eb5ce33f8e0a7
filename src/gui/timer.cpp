/*
 * Keeps timers in a queue that shares one clock. A timer registers itself on construction and
 * unregisters on destruction. Enabling a timer or changing its interval sets its due time from the
 * clock. RunDue fires the timers whose due time has passed and sets each next one from the firing
 * time.
 */
#include "gui/timer.h"

#include <algorithm>

namespace brindle::gui {

Timer::Timer(TimerQueue& queue, uint32_t interval, bool enabled) : queue_(queue), interval_(interval) {
    queue_.Add(this);
    SetEnabled(enabled);
}

Timer::~Timer() { queue_.Remove(this); }

void Timer::SetInterval(uint32_t ms) {
    interval_ = ms;
    // A zero interval still gets a due time one millisecond ahead, but NextDue and RunDue skip
    // such a timer.
    if (enabled_) due_ = queue_.Time().NowMs() + std::max<uint32_t>(interval_, 1);
}

void Timer::SetEnabled(bool value) {
    // Enabling an already running timer does not restart its wait.
    if (value && !enabled_) due_ = queue_.Time().NowMs() + std::max<uint32_t>(interval_, 1);
    enabled_ = value;
}

void TimerQueue::Add(Timer* timer) { timers_.push_back(timer); }

void TimerQueue::Remove(Timer* timer) { std::erase(timers_, timer); }

std::optional<uint64_t> TimerQueue::NextDue() const {
    std::optional<uint64_t> next;
    for (const Timer* t : timers_)
        if (t->enabled_ && t->interval_ > 0 && (!next || t->due_ < *next)) next = t->due_;
    return next;
}

int TimerQueue::RunDue() {
    const uint64_t now = clock_.NowMs();
    // A handler may create, stop or destroy timers: work from a snapshot
    // and check that each timer still exists before firing it.
    const std::vector<Timer*> snapshot = timers_;
    int fired = 0;
    for (Timer* t : snapshot) {
        if (std::find(timers_.begin(), timers_.end(), t) == timers_.end()) continue;
        if (!t->enabled_ || t->interval_ == 0 || t->due_ > now) continue;
        // The next due time counts from now, not from the old due time, so a timer fired 300 ms
        // late with a 100 ms interval fires once.
        t->due_ = now + t->interval_;
        ++fired;
        if (t->OnTimer) t->OnTimer(*t);
    }
    return fired;
}

void TimerQueue::RunFor(FakeClock& clock, uint64_t ms) {
    const uint64_t end = clock.NowMs() + ms;
    while (true) {
        const auto next = NextDue();
        if (!next || *next > end) break;
        clock.Set(*next);
        // Every due time lies ahead of the clock after RunDue, so the loop ends; a 100 ms timer
        // enabled at 0 and run for 250 fires at 100 and 200, then the clock stops at 250.
        RunDue();
    }
    clock.Set(end);
}

}  // namespace brindle::gui
