/*
 * Implements native_program.h on Windows with the wide Win32 calls. Arguments come from the UTF-16
 * command line, console streams are written and read as UTF-16 directly, and redirected streams
 * fall back to UTF-8 bytes through stdio. wchar_t and char16_t are both 16-bit on Windows, which
 * the reinterpret_casts between them depend on.
 */
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/text.h"
#include "platform/win_error.h"
#include "common/native_program.h"
#include "platform/win32/win32_library_search.h"

namespace brindle {

namespace {

HANDLE handle_of(OutputStream stream) {
    return ::GetStdHandle(stream == OutputStream::Out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

bool is_console(HANDLE handle) {
    DWORD mode = 0;
    // GetStdHandle gives null or INVALID_HANDLE_VALUE when there is no stream, and GetConsoleMode
    // succeeds only on console handles, so files and pipes count as not a terminal.
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != FALSE;
}

std::u16string from_wide(const wchar_t* text) { return std::u16string(reinterpret_cast<const char16_t*>(text)); }

}  // namespace

void restrict_library_search_to_system() { restrict_library_search(); }

std::vector<std::u16string> program_arguments(int argc, char** argv) {
    // The runtime's argv is in the ANSI code page, which cannot hold every
    // file name; the system keeps the command line in UTF-16.
    (void)argc;
    (void)argv;
    std::vector<std::u16string> arguments;
    int count = 0;
    // Index 0 of the parsed list is the program itself and is skipped. If the command line cannot
    // be parsed, the result is an empty argument list rather than an error.
    wchar_t** list = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (list == nullptr) return arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(from_wide(list[i]));
    ::LocalFree(list);
    return arguments;
}

Expected<std::u16string> own_program_path() {
    // GetModuleFileNameW returns the buffer size when it had to cut the name, so a length below
    // the size means the whole name fit; otherwise the buffer doubles (MAX_PATH, twice that, ...)
    // and the call is repeated.
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return make_error("the program's own file cannot be found", ::GetLastError());
        if (length < buffer.size()) return std::u16string(reinterpret_cast<const char16_t*>(buffer.data()), length);
        buffer.resize(buffer.size() * 2);
    }
}

bool is_terminal(OutputStream stream) { return is_console(handle_of(stream)); }

bool input_is_terminal() { return is_console(::GetStdHandle(STD_INPUT_HANDLE)); }

int terminal_width(OutputStream stream) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (::GetConsoleScreenBufferInfo(handle_of(stream), &info)) {
        // The width is that of the visible window, not the screen buffer; the edges are inclusive,
        // so Left 0 and Right 119 give 120 columns.
        const int width = info.srWindow.Right - info.srWindow.Left + 1;
        if (width > 0) return width;
    }
    return 80;
}

void write_text(OutputStream stream, std::u16string_view text) {
    HANDLE handle = handle_of(stream);
    if (is_console(handle)) {
        // The console shows UTF-16 as it is, whatever its code page.
        DWORD written = 0;
        ::WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
    const std::string bytes = utf16_to_utf8(text);
    std::FILE* file = stream == OutputStream::Out ? stdout : stderr;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fflush(file);
}

// Windows reports a write to a closed pipe as a failed write, which the
// writers ignore.
void keep_running_without_readers() {}

std::optional<std::u16string> read_input_line() {
    HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    if (is_console(input)) {
        std::u16string line;
        wchar_t c = 0;
        DWORD read = 0;
        // The loop reads one UTF-16 unit at a time until '\n' and drops every '\r', so a "\r\n"
        // ending yields the line without either character.
        while (::ReadConsoleW(input, &c, 1, &read, nullptr) && read == 1) {
            if (c == L'\n') return line;
            if (c != L'\r') line.push_back(static_cast<char16_t>(c));
        }
        // When reading stops before a '\n', the text gathered so far is still returned; only an
        // end with nothing gathered counts as the end of input.
        if (line.empty()) return std::nullopt;
        return line;
    }
    return read_utf8_input_line();  // redirected input: UTF-8 bytes
}

// Windows already writes paths with '\', so the text is returned unchanged.
std::u16string native_path_text(std::u16string_view path) { return std::u16string(path); }

}  // namespace brindle
