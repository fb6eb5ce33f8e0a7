#pragma once
// The run's status log as the main window shows and copies it: the
// description label shows its newest lines only, the clipboard gets all.

#include <cstddef>
#include <span>
#include <string>

namespace brindle::main_log {

// Lines the description label shows at most.
inline constexpr size_t kShownLines = 100;

// The last kShownLines lines, each followed by a line break; a log shorter
// than that gets one more break, so its last line never ends the label.
std::u16string ShownText(std::span<const std::u16string> log);

// Every line, each followed by the system's line break, for the clipboard.
std::u16string ClipboardText(std::span<const std::u16string> log);

}  // namespace brindle::main_log
