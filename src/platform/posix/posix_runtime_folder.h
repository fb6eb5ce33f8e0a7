#pragma once
// The per-user folder for the installer's lock files and message sockets.
// Every run of the same user must find the same folder: the named locks
// keep two installers of one game folder apart, and the mod manager finds
// a window's socket there.

#include <string>
#include <string_view>

#include "base/expected.h"

namespace brindle {

// $XDG_RUNTIME_DIR when it names a folder of ours, not a link, with mode
// 0700. Otherwise a folder in the shared temporary folder /tmp:
// - the earliest "brindle-<uid>-<time>-XXXXXX" folder of ours (mode 0700,
//   not a link), when one was made before;
// - else "brindle-<uid>", created with mode 0700 when missing and used
//   when it is ours, not a link, with mode 0700;
// - else (another user took that name, or it is open to others) a fresh
//   folder "brindle-<uid>-<time>-XXXXXX" with an unpredictable end, made
//   by mkdtemp. The time in its name orders such folders by creation, so
//   runs that make one at the same moment all settle on the earliest.
Expected<std::string> posix_runtime_folder();

// The same with the environment's value and the shared temporary folder
// given (for tests).
Expected<std::string> posix_runtime_folder_in(std::string_view xdg_runtime_dir, const std::string& shared_temp);

}  // namespace brindle
