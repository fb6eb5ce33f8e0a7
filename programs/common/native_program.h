#pragma once
// What a program needs from the system beyond the engine's services: its
// arguments as Unicode text, its own file, and its terminal. Windows hands
// a program UTF-16 and has a console of its own; elsewhere arguments and
// output are UTF-8.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"

namespace brindle {

enum class OutputStream { Out, Err };

// The separator the system writes paths with; the engine reads either.
#ifdef _WIN32
inline constexpr char16_t kNativeSeparator = u'\\';
#else
inline constexpr char16_t kNativeSeparator = u'/';
#endif

// Libraries loaded by name come from the system's folder only, never from
// the program's folder or the current folder, where anyone may have put
// one (Windows; elsewhere nothing). First thing in every program.
void restrict_library_search_to_system();

// The arguments after the program's own name.
std::vector<std::u16string> program_arguments(int argc, char** argv);
// The running program's file, absolute.
Expected<std::u16string> own_program_path();

// Whether the stream is a terminal (a console on Windows), not a file or a
// pipe.
bool is_terminal(OutputStream stream);
bool input_is_terminal();
// Columns of the terminal behind the stream; 80 when it cannot be asked.
int terminal_width(OutputStream stream);
// Writes the text as it is (no line break added) and flushes it. A stream
// nobody reads any more (a closed pipe) takes the text quietly.
void write_text(OutputStream stream, std::u16string_view text);
// Output that cannot be written never ends the program: a run goes on when
// the reader of its output has gone (`brindle-cli install ... | head`).
// Called once at start-up.
void keep_running_without_readers();
// One line of standard input without its line break; nothing at the end of
// the input.
std::optional<std::u16string> read_input_line();
// The same from standard input read as UTF-8 bytes: a pipe or a file, and
// a POSIX terminal.
std::optional<std::u16string> read_utf8_input_line();

// A path as the system writes it: with '/' on POSIX systems, where the
// engine's '\' separators would look odd.
std::u16string native_path_text(std::u16string_view path);

}  // namespace brindle
