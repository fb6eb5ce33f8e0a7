#pragma once
// The terminal's progress line: the bar, the share done, the sizes, and the
// status (the action's phrase and the path below the game folder it works
// on). A narrow terminal narrows the bar first, then leaves out the sizes,
// then shortens the path in the middle ("data/…/handling.cfg"); the phrase
// is never cut.

#include <cstdint>
#include <string>
#include <string_view>

namespace brindle {

struct ProgressState {
    int permille = 0;  // 0..1000
    uint64_t done = 0;
    uint64_t total = 0;
    std::u16string_view phrase;  // "Copying file: "
    std::u16string_view path;    // "data/handling.cfg"; may be empty
};

// The line for a terminal with `room` columns to write into.
std::u16string progress_line(const ProgressState& state, size_t room);

// `path` in at most `width` characters: whole when it fits, else its first
// folder, "…" and as many of its last names as fit ("data/…/handling.cfg"),
// else "…/" and the name, else the name's end after "…".
std::u16string shorten_path(std::u16string_view path, size_t width);

}  // namespace brindle
