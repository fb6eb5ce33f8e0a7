#pragma once
// Running processes on Linux, read from /proc.

#include <memory>
#include <string>
#include <string_view>

#include "platform/processes.h"

namespace brindle {

// The Windows program a process runs under Wine: the file name (after the
// last '/' or '\') of the first argument in `cmdline` (the NUL-separated
// bytes of /proc/<pid>/cmdline) that ends in ".exe", without regard to
// case; empty when none does.
std::u16string wine_program_name(std::string_view cmdline);

// The running-program check for a game in the Wine prefix `wine_prefix`
// (absolute, links resolved; empty for none): a Windows program counts
// unless it is known to run in another prefix (posix/wine_processes.h).
std::unique_ptr<Processes> make_posix_processes(std::string wine_prefix);

}  // namespace brindle
