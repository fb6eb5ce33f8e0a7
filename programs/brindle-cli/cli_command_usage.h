#pragma once
// The help page of one brindle-cli command ("brindle-cli install --help"):
// its usage lines, what it does, its own options and what its exit status
// means.

#include <string>
#include <string_view>

namespace brindle {

// The page of `command` ("install", "img", ...); empty for a name that is
// no command.
std::u16string command_usage(std::u16string_view command);

}  // namespace brindle
