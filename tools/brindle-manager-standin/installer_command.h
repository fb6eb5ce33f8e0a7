#pragma once
// The argument vector that starts an installer in hand-off mode.

#include <string>
#include <vector>

#include "standin_options.h"

namespace brindle::standin {

// The installer, [the package], "h-" folder, "w-" window name, and "mn-"
// model name and "gp-" model path when given.
std::vector<std::u16string> installer_command(const StandinOptions& options);

}  // namespace brindle::standin
