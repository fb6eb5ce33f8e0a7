#pragma once
// The registry service on Windows: the system registry in its 32-bit view
// (KEY_WOW64_32KEY), which is where the 32-bit installers of the same mods
// keep their keys, whatever this program's own bitness. The machine-wide
// lock of `exclusive` is a named mutex in the global namespace.

#include <memory>

#include "platform/registry.h"

namespace brindle {

std::unique_ptr<Registry> make_win32_registry();

}  // namespace brindle
