#pragma once
// `brindle-cli plan PACKAGE --game DIR [--documents DIR] [--json]`: lists
// every change an installation of the package would make, the room it
// needs and the items other installed mods have changed already, without
// changing anything.

#include "common/console.h"
#include "common/run_options.h"
#include "plan/install_plan.h"

namespace brindle {

// Exit code: 0 the plan is shown (conflicts and a lack of room are part of
// it), 1 the installation would fail (the failing steps are listed) or the
// plan could not be made, 2 usage, 3 damaged package.
int run_plan(const RunOptions& options, bool json, Console& console);

// The plan as text and as JSON; paths below `game` are shown relative.
std::u16string plan_text(const InstallPlan& plan, std::u16string_view game);
std::string plan_json(const InstallPlan& plan, std::u16string_view game);

}  // namespace brindle
