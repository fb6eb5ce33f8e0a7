#pragma once
// Removal of a spent uninstaller by the program that ran it.
//
// brindle-cli runs uninstallers that are files apart from itself, which the
// system's service removes at once. brindle runs its own file, which
// Windows keeps locked until the process has ended; the removal is then
// left to a helper that waits for the process: a copy of the bare program
// image (without the payload and the originals it holds) in a private
// folder of the temporary folder, started as "COPY --wait-pid PID --delete
// PATH --handle HANDLE", which removes the uninstaller through the handle
// it inherits. The copy cannot remove itself and is left for removal at the
// next restart, with its folder.

#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/file_system.h"
#include "platform/self_delete.h"

namespace brindle {

std::unique_ptr<SelfDeleteService> make_program_self_delete(FileSystem& files);

// The helper's side: when `args` are exactly "--wait-pid PID --delete
// PATH --handle HANDLE", waits, removes the file and gives the exit code;
// otherwise nothing.
std::optional<int> run_cleanup_helper(std::span<const std::u16string> args);

}  // namespace brindle
