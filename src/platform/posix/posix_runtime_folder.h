#pragma once
// The per-user folder for the installer's lock files and message sockets.

#include <string>

#include "base/expected.h"

namespace brindle {

// $XDG_RUNTIME_DIR when it names a folder of ours that only we can enter;
// otherwise /tmp/brindle-<uid>, created with mode 0700 when missing and
// refused when it is a link, not ours, or open to others (another user
// could otherwise plant files or sockets there for us to trust).
Expected<std::string> posix_runtime_folder();

}  // namespace brindle
