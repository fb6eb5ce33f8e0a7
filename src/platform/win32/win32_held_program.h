#pragma once
// A program we write and then start, held from the write to the start.
// The file is made new, written, and then kept open for reading with
// read sharing only: from then on nobody can open it for writing, rename
// it or remove it (the system lets no program start while a handle may
// still write it, so the writing handle is exchanged for a reading one of
// the same file, never reopened by name). What the caller checks (a hash,
// the bytes) is read through that handle, and the program is started while
// it is still held, so the file that runs is the file that was checked.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "base/expected.h"

namespace brindle {

class Win32HeldProgram {
public:
    // Makes `path` a new file (never an existing one) holding `content`.
    static Expected<Win32HeldProgram> write_new(std::u16string_view path, std::span<const uint8_t> content);
    Win32HeldProgram(Win32HeldProgram&& other) noexcept;
    Win32HeldProgram& operator=(Win32HeldProgram&& other) noexcept;
    Win32HeldProgram(const Win32HeldProgram&) = delete;
    Win32HeldProgram& operator=(const Win32HeldProgram&) = delete;
    // Lets the file go; it stays.
    ~Win32HeldProgram();

    const std::u16string& path() const { return path_; }
    // Reads the whole file through the held handle, chunk by chunk.
    Status read(const std::function<void(std::span<const uint8_t>)>& chunk);
    // Whether the held file holds exactly `content`.
    Status check_content(std::span<const uint8_t> content);
    // Starts the held file with `command_line` (its first argument the
    // program's own name), with CreateProcess's creation `flags`, and does
    // not wait for it. `inherited`, when given, is the one handle of ours
    // the program gets (it must be inheritable).
    Status start(std::u16string_view command_line, uint32_t flags, void* inherited = nullptr);

private:
    Win32HeldProgram(void* handle, std::u16string path) : handle_(handle), path_(std::move(path)) {}

    void* handle_;
    std::u16string path_;
};

}  // namespace brindle
