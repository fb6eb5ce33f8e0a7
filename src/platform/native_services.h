#pragma once
// The message boxes, shell folders and self-deletion of the system we build
// for. Only programs construct them; the core is handed the interfaces.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/file_system.h"
#include "platform/registry.h"
#include "platform/self_delete.h"
#include "platform/shell.h"

namespace brindle {

// Windows: system message boxes. Elsewhere: the text on `out` (stderr when
// null) and questions answered from the terminal, or dismissed when the
// program has no terminal.
std::unique_ptr<Dialogs> make_native_dialogs();
std::unique_ptr<Shell> make_native_shell(FileSystem& files);
// `helper_image`, when not empty (Windows only), is a program that takes
// the arguments "--wait-pid PID --delete PATH --handle HANDLE", waits for
// that process to end and removes the file through the handle it inherits;
// it is written into a private folder and started from there. Without one
// the running program's file is removed at the next restart.
std::unique_ptr<SelfDeleteService> make_native_self_delete(FileSystem& files, std::vector<uint8_t> helper_image = {});
// Windows: the system registry in its 32-bit view. Elsewhere: the database
// default_registry_database() names (posix/sqlite_registry.h), opened at
// its first use.
std::unique_ptr<Registry> make_native_registry();

}  // namespace brindle
