#pragma once
// The running processes, asked by executable name: an installer must not
// change the game's files while the game runs.

#include <string_view>

namespace brindle {

class Processes {
public:
    virtual ~Processes() = default;

    // Whether a process whose executable file name (without folder) equals
    // `exe_name`, compared without regard to case, is running. A process
    // that cannot be inspected counts as not running.
    virtual bool is_running(std::u16string_view exe_name) = 0;
};

}  // namespace brindle
