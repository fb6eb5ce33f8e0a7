#pragma once
// The two places the C functions need from the running system: the folder
// of the running program (where the settings file lives) and a private
// folder for downloaded installers.

#include <string>

#include "base/expected.h"

namespace brindle::offers {

// The running program's folder, as the native file system names it.
Expected<std::u16string> running_program_folder();
// A new folder below the system's temporary folder that only the current
// user can write to (POSIX: mode 0700 from mkdtemp; Windows: a fresh,
// randomly named folder in the user's own temporary folder whose access
// list names the current user alone). Native path, UTF-8.
Expected<std::string> make_download_folder();

}  // namespace brindle::offers
