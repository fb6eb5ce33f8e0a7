#pragma once
// One hand-off from start to result: listen as the utility window, start
// the installer, answer its "ready", wait for its result.

#include <string>

#include "platform/window_messages.h"
#include "standin_options.h"

namespace brindle::standin {

constexpr int kExitInstalled = 0;
constexpr int kExitFailed = 1;
constexpr int kExitNoResult = 2;

struct StandinReport {
    int exit_code = kExitNoResult;
    std::string output;  // for standard output: the result line
    std::string notes;   // for standard error: progress and why there is no result
};

StandinReport run_standin(const StandinOptions& options, WindowMessages& messages);

}  // namespace brindle::standin
