#pragma once
// Reading a Windows command line back into its arguments, as the C runtime
// of a Windows program does. A shortcut's arguments are one such text; on
// systems whose launchers take an argument list it is split first.

#include <string>
#include <string_view>
#include <vector>

namespace brindle {

// The arguments in `text` (which does not start with the program's name):
// blanks and tabs separate them outside quotes; 2n backslashes before a
// quote give n backslashes and the quote opens or closes quoting, 2n+1 give
// n backslashes and a literal quote; "" inside quotes is a literal quote;
// other backslashes are literal.
std::vector<std::u16string> split_windows_arguments(std::u16string_view text);

}  // namespace brindle
