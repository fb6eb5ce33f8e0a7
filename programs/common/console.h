#pragma once
// The program's output: result lines on standard output, messages on
// standard error, and on a terminal one status line (the progress bar) that
// is redrawn in place. Whatever is printed while the status line shows
// clears it first, so messages never end up glued to a half-drawn bar.
// Every text is shown without terminal controls (base/terminal_text.h):
// much of it comes from packages.

#include <string>
#include <string_view>

namespace brindle {

class Console {
public:
    // Asks the system once whether standard output is a terminal.
    Console();

    // A status line is drawn only on a terminal; elsewhere progress is told
    // in plain lines.
    bool interactive() const { return interactive_; }
    int width() const { return width_; }

    // One line each; the line break is added.
    void line(std::u16string_view text);
    void error(std::u16string_view text);

    // Terminal only: replaces the status line.
    void status(std::u16string_view text);
    // Leaves the status line as it shows and moves below it.
    void end_status();

private:
    void clear_status();

    bool interactive_ = false;
    int width_ = 80;
    size_t statusLength_ = 0;
    bool statusShown_ = false;
};

}  // namespace brindle
