#pragma once
// Running processes on Linux, read from /proc.

#include <string>
#include <string_view>

namespace brindle {

// The Windows program a process runs under Wine: the file name (after the
// last '/' or '\') of the first argument in `cmdline` (the NUL-separated
// bytes of /proc/<pid>/cmdline) that ends in ".exe", without regard to
// case; empty when none does.
std::u16string wine_program_name(std::string_view cmdline);

}  // namespace brindle
