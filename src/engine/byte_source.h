#pragma once
// Random access to the bytes of an executable. A package is its program
// image followed by a payload of many megabytes, and the PE reader needs
// only the headers and the resource directory, so it pulls small ranges on
// demand instead of loading the file. A file on disk and an image in memory
// (tests, fuzzing, the packer) look the same to it.

#include <cstdint>
#include <span>
#include <string_view>

#include "base/expected.h"
#include "platform/file_system.h"

namespace brindle {

class ByteSource {
public:
    virtual ~ByteSource() = default;

    uint64_t size() const { return size_; }
    // Fills `out` with the bytes at `offset`. A range that runs past the end
    // fails before anything is read, with `what` naming the structure.
    Status read_at(uint64_t offset, std::span<uint8_t> out, std::string_view what);

protected:
    explicit ByteSource(uint64_t size) : size_(size) {}
    // Called only with a range inside size().
    virtual Status fill(uint64_t offset, std::span<uint8_t> out, std::string_view what) = 0;

private:
    uint64_t size_;
};

class MemoryByteSource final : public ByteSource {
public:
    // `bytes` must outlive the source.
    explicit MemoryByteSource(std::span<const uint8_t> bytes) : ByteSource(bytes.size()), bytes_(bytes) {}

private:
    Status fill(uint64_t offset, std::span<uint8_t> out, std::string_view what) override;

    std::span<const uint8_t> bytes_;
};

// Moves the file's position; callers that continue reading the file seek
// where they need afterwards.
class FileByteSource final : public ByteSource {
public:
    // Takes the size once: a file that shrinks while it is read shows up as
    // a short read, reported as an error.
    static Expected<FileByteSource> open(File& file);

private:
    FileByteSource(File& file, uint64_t size) : ByteSource(size), file_(&file) {}
    Status fill(uint64_t offset, std::span<uint8_t> out, std::string_view what) override;

    File* file_;
};

}  // namespace brindle
