#pragma once
// An open file of the Win32 backend.

#include <string>

#include "platform/file_system.h"

namespace brindle {

class Win32File final : public File {
public:
    // Owns `handle` (a HANDLE from CreateFileW).
    Win32File(void* handle, std::u16string path);
    ~Win32File() override;
    Win32File(const Win32File&) = delete;
    Win32File& operator=(const Win32File&) = delete;

    Expected<size_t> read(std::span<uint8_t> buffer) override;
    Status write(std::span<const uint8_t> data) override;
    Expected<uint64_t> seek(int64_t offset, SeekFrom from) override;
    Expected<uint64_t> size() override;
    // Keeps the position, which SetEndOfFile alone would move.
    Status set_size(uint64_t size) override;
    Status flush() override;

private:
    Error last_error(std::string_view action) const;

    void* handle_;
    std::u16string path_;
};

}  // namespace brindle
