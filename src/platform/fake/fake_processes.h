#pragma once
// Running processes for tests: the executable names the test says run.

#include <string>
#include <vector>

#include "platform/processes.h"

namespace brindle {

class FakeProcesses final : public Processes {
public:
    FakeProcesses() = default;
    explicit FakeProcesses(std::vector<std::u16string> running) : running_(std::move(running)) {}

    bool is_running(std::u16string_view exe_name) override;

    void set_running(std::vector<std::u16string> running) { running_ = std::move(running); }
    // The names asked for, in order.
    const std::vector<std::u16string>& asked() const { return asked_; }

private:
    std::vector<std::u16string> running_;
    std::vector<std::u16string> asked_;
};

}  // namespace brindle
