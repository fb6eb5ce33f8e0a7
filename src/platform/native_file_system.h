#pragma once
// The file service of the system we build for: the Win32 backend on
// Windows, the POSIX backend elsewhere. Only programs (and the backend
// tests) construct it; the core is handed a FileSystem.

#include <memory>

#include "platform/file_system.h"

namespace brindle {

std::unique_ptr<FileSystem> make_native_file_system();

}  // namespace brindle
