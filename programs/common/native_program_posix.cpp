/*
 * Implements native_program.h on POSIX systems. Arguments and output are UTF-8 converted to and
 * from UTF-16 through base/text.h, the two output streams map to their descriptors and stdio
 * files, and paths are shown with '/'.
 */
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/text.h"
#include "platform/win_error.h"
#include "common/native_program.h"

namespace brindle {

namespace {

// Any stream other than Out is treated as standard error.
int descriptor(OutputStream stream) { return stream == OutputStream::Out ? STDOUT_FILENO : STDERR_FILENO; }
std::FILE* file_of(OutputStream stream) { return stream == OutputStream::Out ? stdout : stderr; }

}  // namespace

// Libraries are found through the system's own paths here.
void restrict_library_search_to_system() {}

std::vector<std::u16string> program_arguments(int argc, char** argv) {
    std::vector<std::u16string> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(utf8_to_utf16(argv[i]));
    return arguments;
}

Expected<std::u16string> own_program_path() {
    std::vector<char> buffer(4096);
    for (;;) {
        // readlink does not add a terminator and cuts a long name to the buffer size, so a result
        // that fills the buffer is treated as possibly cut and the buffer is doubled (4096, 8192,
        // ...) until the name fits or the call fails.
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        // This also covers systems without /proc/self/exe.
        if (length < 0) return make_error("the program's own file cannot be found", win_error::kFileNotFound);
        if (static_cast<size_t>(length) < buffer.size()) {
            return utf8_to_utf16(std::string_view(buffer.data(), static_cast<size_t>(length)));
        }
        buffer.resize(buffer.size() * 2);
    }
}

bool is_terminal(OutputStream stream) { return ::isatty(descriptor(stream)) == 1; }

bool input_is_terminal() { return ::isatty(STDIN_FILENO) == 1; }

int terminal_width(OutputStream stream) {
    winsize size{};
    // ioctl fails when the stream is not a terminal, and a terminal that reports zero columns also
    // falls back to 80.
    if (::ioctl(descriptor(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

void write_text(OutputStream stream, std::u16string_view text) {
    const std::string bytes = utf16_to_utf8(text);
    std::FILE* file = file_of(stream);
    // The result of fwrite is not checked; with SIGPIPE ignored, a write to a closed pipe simply
    // returns short.
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fflush(file);
}

void keep_running_without_readers() {
    // A write to a pipe without a reader then fails with EPIPE, which the
    // writers ignore, instead of killing the program halfway through a run.
    ::signal(SIGPIPE, SIG_IGN);
}

// A POSIX terminal delivers UTF-8 bytes like a pipe does, so the one UTF-8 reader serves every
// kind of input.
std::optional<std::u16string> read_input_line() { return read_utf8_input_line(); }

std::u16string native_path_text(std::u16string_view path) {
    std::u16string text(path);
    // Each backslash becomes a slash, for example "Mods\x.arc" becomes "Mods/x.arc".
    std::replace(text.begin(), text.end(), u'\\', u'/');
    return text;
}

}  // namespace brindle
