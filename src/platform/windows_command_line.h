#pragma once
// Command lines for starting Windows programs. A Windows process receives
// one command-line string, which its runtime splits into arguments; quoting
// each argument as that splitter expects passes any text through unchanged,
// so a path with blanks, quotes, backslashes or & arrives as one argument
// and is never seen by a command interpreter.

#include <span>
#include <string>
#include <string_view>

namespace brindle {

// One argument, quoted only when it needs to be (empty, or holding blanks,
// tabs, line breaks or quotes). Backslashes are doubled only where they
// precede a quote, the one case the splitter treats apart.
std::u16string quote_windows_argument(std::u16string_view argument);

// The arguments joined with blanks, each quoted as above; the first is the
// program's own path.
std::u16string build_windows_command_line(std::span<const std::u16string> arguments);

}  // namespace brindle
