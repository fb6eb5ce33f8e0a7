#pragma once
// The waiting side of self-deletion on Windows. The uninstaller cannot
// remove its own file while it runs, so it starts a helper program with an
// argument vector (never a command-interpreter string) that waits for the
// uninstaller's process to end and then removes the file. The helper is
// written into a private folder and held from its write to its start
// (win32_private_folder.h, win32_held_program.h); the uninstaller's file
// reaches it as a handle the helper inherits, and it is removed through
// that handle, so whatever its name leads to by then stays.

#include <cstdint>
#include <string_view>

#include "base/expected.h"

namespace brindle {

// Waits for process `pid` to end (at most a minute), then removes the file
// open as `file` (a handle of this process, opened with delete access),
// retrying briefly while the system still holds the image. When it cannot
// be removed, `path` is left for removal at the next restart.
Status run_self_delete_helper(uint32_t pid, void* file, std::u16string_view path);

}  // namespace brindle
