#pragma once
// An open file of the POSIX backend.

#include <string>

#include "platform/file_system.h"

namespace brindle {

class PosixFile final : public File {
public:
    // Owns `fd`. `read` and `write` are the access asked for: the descriptor
    // itself may allow more (see posix_share_lock.h), but the file refuses
    // what was not asked for with 5, as Windows does.
    PosixFile(int fd, std::u16string path, bool read, bool write);
    ~PosixFile() override;
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;

    Expected<size_t> read(std::span<uint8_t> buffer) override;
    Status write(std::span<const uint8_t> data) override;
    Expected<uint64_t> seek(int64_t offset, SeekFrom from) override;
    Expected<uint64_t> size() override;
    Status set_size(uint64_t size) override;
    Status flush() override;
    void start_flush() override;
    void write_out(uint64_t offset, uint64_t length, bool wait) override;
    // copy_file_range: the kernel copies, or shares the blocks where the
    // file system can.
    Expected<uint64_t> copy_from(File& source, uint64_t size) override;

private:
    Error failure(std::string_view action, uint32_t code) const;

    int fd_;
    std::u16string path_;
    bool read_;
    bool write_;
};

}  // namespace brindle
