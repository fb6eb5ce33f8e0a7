#pragma once
// Time for timers and animations, passed in so that tests run on a fake
// clock and never sleep.

#include <chrono>
#include <cstdint>

namespace brindle::gui {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds from an arbitrary start; never goes back.
    virtual uint64_t NowMs() const = 0;
};

class SteadyClock final : public Clock {
public:
    uint64_t NowMs() const override {
        return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now().time_since_epoch())
                                         .count());
    }
};

// Moves only when told to.
class FakeClock final : public Clock {
public:
    uint64_t NowMs() const override { return now_; }
    void Set(uint64_t ms) {
        if (ms > now_) now_ = ms;
    }
    void Advance(uint64_t ms) { now_ += ms; }

private:
    uint64_t now_ = 0;
};

}  // namespace brindle::gui
