/*
 * Writes the console's output: line and error first wipe any status line, status redraws it in
 * place behind a carriage return, and end_status or clear_status retire it, with statusShown_ and
 * statusLength_ carrying what is on screen between calls.
 */
#include "common/console.h"

#include <algorithm>

#include "base/terminal_text.h"
#include "common/native_program.h"

namespace brindle {

// Whether output is a terminal, and its width, are read only here, once per Console.
Console::Console() : interactive_(is_terminal(OutputStream::Out)), width_(terminal_width(OutputStream::Out)) {}

void Console::line(std::u16string_view text) {
    clear_status();
    std::u16string out = strip_terminal_controls(text);
    out += u'\n';
    write_text(OutputStream::Out, out);
}

void Console::error(std::u16string_view text) {
    clear_status();
    std::u16string out = strip_terminal_controls(text);
    out += u'\n';
    write_text(OutputStream::Err, out);
}

void Console::status(std::u16string_view given) {
    if (!interactive_) return;
    const std::u16string kept = strip_terminal_controls(given);
    const std::u16string_view text = kept;
    // The last column stays free: writing it makes some terminals wrap.
    const size_t room = static_cast<size_t>(std::max(width_ - 1, 10));
    std::u16string out = u"\r";
    out.append(text.substr(0, room));
    const size_t shown = std::min(text.size(), room);
    // Spaces cover the tail of a longer previous status, so a 30-character status after a
    // 42-character one appends 12 spaces.
    if (shown < statusLength_) out.append(statusLength_ - shown, u' ');
    write_text(OutputStream::Out, out);
    statusLength_ = shown;
    statusShown_ = true;
}

void Console::end_status() {
    if (!statusShown_) return;
    write_text(OutputStream::Out, u"\n");
    statusShown_ = false;
    statusLength_ = 0;
}

void Console::clear_status() {
    if (!statusShown_) return;
    // Spaces between two carriage returns blank the bar and leave the cursor at the line's start
    // for the text that follows.
    std::u16string out = u"\r";
    out.append(statusLength_, u' ');
    out += u'\r';
    write_text(OutputStream::Out, out);
    statusShown_ = false;
    statusLength_ = 0;
}

}  // namespace brindle
