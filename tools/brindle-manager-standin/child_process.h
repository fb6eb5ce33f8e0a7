#pragma once
// Starting a program with an argument vector (never through a command
// interpreter) and watching it end.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/expected.h"

namespace brindle::standin {

class ChildProcess {
public:
    virtual ~ChildProcess() = default;  // the program keeps running

    // The exit code once the program has ended; nullopt while it runs.
    virtual std::optional<int> exit_code() = 0;
    virtual uint32_t id() const = 0;
};

// Starts `command[0]` with `command` as its arguments (the first being its
// own name). When `output_file` is not empty, the program's standard output
// goes to that file (created or replaced).
Expected<std::unique_ptr<ChildProcess>> start_child(const std::vector<std::u16string>& command,
                                                    const std::u16string& output_file = {});

}  // namespace brindle::standin
