#pragma once
// `brindle-cli verify PACKAGE --game DIR [--documents DIR] [--json]`: tells
// for each item the package installed whether it is intact, changed since,
// or missing. Nothing is written.

#include <string>

#include "common/console.h"
#include "common/run_options.h"
#include "plan/install_check.h"

namespace brindle {

// Exit code: 0 every item intact, 5 an item changed or missing (or a step
// of the check failed), 1 the check could not be made, 2 usage, 3 damaged
// package.
int run_verify(const RunOptions& options, bool json, Console& console);

std::u16string check_text(const InstallCheck& check, std::u16string_view game);
std::string check_json(const InstallCheck& check, std::u16string_view game);

}  // namespace brindle
