#pragma once
// Text from a package (names, descriptions, paths) shown on a terminal.
// A terminal obeys control characters and escape sequences in what it is
// given: a package could clear the screen, move the cursor to overwrite
// earlier lines, set the window title, or write to the clipboard. Such
// text is passed through here before it is printed.

#include <string>
#include <string_view>

namespace brindle {

// `text` without terminal controls: C0 controls other than tab and line
// feed (CR included), DEL, and the C1 controls U+0080..U+009F are removed,
// and so are whole escape sequences (ESC or a C1 introducer with what
// belongs to it: CSI parameters up to the final character; OSC, DCS, SOS,
// PM and APC strings up to BEL, ST or the end of the line). Everything else
// is kept as it is.
std::u16string strip_terminal_controls(std::u16string_view text);

}  // namespace brindle
