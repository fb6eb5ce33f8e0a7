#pragma once
// The progress shown on the window's taskbar button while an install runs.
// Windows has one (ITaskbarList3); elsewhere the no-op below stands in.

#include <cstdint>

namespace brindle::gui {

enum class TaskbarState { None, Normal, Error };

class TaskbarProgress {
public:
    virtual ~TaskbarProgress() = default;
    virtual void SetState(TaskbarState state) = 0;
    // `value` of `total`; a value above the total shows as full.
    virtual void SetValue(uint64_t value, uint64_t total) = 0;
};

class NoTaskbarProgress final : public TaskbarProgress {
public:
    void SetState(TaskbarState) override {}
    void SetValue(uint64_t, uint64_t) override {}
};

}  // namespace brindle::gui
