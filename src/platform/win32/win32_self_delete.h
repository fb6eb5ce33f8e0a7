#pragma once
// The waiting side of self-deletion on Windows. The uninstaller cannot
// remove its own file while it runs, so it starts a helper program with an
// argument vector (never a command-interpreter string) that waits for the
// uninstaller's process to end and then removes the file.

#include <cstdint>
#include <string_view>

#include "base/expected.h"

namespace brindle {

// Waits for process `pid` to end (at most a minute), then removes `path`,
// retrying briefly while the system still holds the image. When the file
// cannot be removed it is left for removal at the next restart.
Status run_self_delete_helper(uint32_t pid, std::u16string_view path);

}  // namespace brindle
