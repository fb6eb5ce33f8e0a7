#pragma once
// `brindle-cli inspect FILE [--json]`: reads the file, writes nothing.

#include <string>

#include "common/console.h"

namespace brindle {

// Exit code: 0 intact (or an uninstaller whose last step was cut off),
// 1 not fully checked or unreadable, 2 no such file, 3 damaged.
int run_inspect(std::u16string_view path, bool json, Console& console);

}  // namespace brindle
