#pragma once
// Reading the payload of the open package. Header entries and install
// records carry no lengths, so each reader (the manager, the data records,
// the install actions) takes exactly its bytes in turn from one position.
// Every read is checked against the bytes left before the end of the
// payload, in 64-bit arithmetic, and a short read is an error: a damaged
// package fails the step that reads it instead of being misread.
//
// After the first failed read the reader stays failed: what follows in the
// stream can no longer be found, so whoever drives the stream must stop.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "base/expected.h"
#include "platform/file_system.h"

namespace brindle {

class PackageReader {
public:
    // Called with the size of every successful read while counting is on.
    using ConsumedFn = std::function<void(uint64_t bytes)>;

    // Takes over an open package positioned anywhere; reading starts at
    // `position` and may go up to `end` (the end of the payload).
    Status Open(std::unique_ptr<File> file, uint64_t position, uint64_t end);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }

    uint64_t Position() const { return position_; }
    uint64_t End() const { return end_; }
    uint64_t Remaining() const { return end_ > position_ ? end_ - position_ : 0; }
    bool Failed() const { return failed_; }

    // Fills all of `out` or fails; `what` names the field in the error.
    Status Read(std::span<uint8_t> out, std::string_view what);
    Expected<uint8_t> ReadU8(std::string_view what);
    Expected<uint16_t> ReadU16(std::string_view what);
    Expected<uint32_t> ReadU32(std::string_view what);
    Status Skip(uint64_t count, std::string_view what);
    // Copies `count` bytes to `out`'s position, at most `buffer.size()` at
    // a time (each counted as read), by the system's file-to-file copy
    // where it can and through `buffer` where it cannot. A failure to
    // write leaves the reader at the end of what was copied, not failed.
    Status CopyTo(File& out, uint64_t count, std::span<uint8_t> buffer, std::string_view what);
    // Moves past `count` bytes without reading them, for a reader that
    // comes back for them later (and finds a short file then).
    Status Advance(uint64_t count, std::string_view what);
    // Checks that `count` items of at least `item_size` bytes each can still
    // follow, before anything is allocated or read for them.
    Status CheckCount(uint64_t count, uint64_t item_size, std::string_view what);
    // Moves to a file offset inside the payload (used to look ahead at a
    // count and come back).
    Status Seek(uint64_t position);

    void SetConsumed(ConsumedFn consumed) { consumed_ = std::move(consumed); }

    // The open file, for reading the program image in front of the payload.
    // Whoever moves its position calls Seek(Position()) afterwards.
    File* Handle() { return file_.get(); }

private:
    Status Fail(Error error);
    // The error for `count` bytes wanted where fewer are left.
    Status TooFew(uint64_t count, std::string_view what);

    std::unique_ptr<File> file_;
    uint64_t position_ = 0;
    uint64_t end_ = 0;
    bool failed_ = false;
    ConsumedFn consumed_;
};

// Errors about the package's content start with this text, so a program can
// tell a damaged package from a failing disk.
inline constexpr std::string_view kPackageDamaged = "package damaged: ";
Error package_damaged(std::string message);

}  // namespace brindle
