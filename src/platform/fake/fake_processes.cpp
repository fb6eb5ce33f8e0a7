/*
 * Answers whether an executable runs by comparing it without case to the test's list, logging
 * every question first.
 */
#include "platform/fake/fake_processes.h"

#include "base/text.h"

namespace brindle {

bool FakeProcesses::is_running(std::u16string_view exe_name) {
    asked_.emplace_back(exe_name);
    for (const auto& name : running_) {
        if (equals_ignore_case(name, exe_name)) return true;
    }
    return false;
}

}  // namespace brindle
