/*
 * Reads the package payload within a fixed window that Open sets up: a start position and an end
 * offset. Every read, skip, copy, advance, count check and seek compares the request with
 * Remaining() before it touches the file. Every error that goes through Fail sets failed_, and
 * only Open or Close clear it. Read loops until its span is full and counts a zero-byte read as a
 * truncated package. The fixed-width helpers, Skip and CopyTo's buffered path all go through Read.
 * position_ and the consumed_ callback advance only for bytes that actually arrived.
 */
#include "engine/package_reader.h"

#include <algorithm>
#include <array>
#include <string>

#include "base/bytes.h"
#include "platform/win_error.h"

namespace brindle {

// The prefix is added only if it is missing, so wrapping an already damaged-package error leaves
// it as it is. For example, "package damaged: x" stays "package damaged: x". The error code is
// always kHandleEof.
Error package_damaged(std::string message) {
    if (message.rfind(kPackageDamaged, 0) == 0) return make_error(std::move(message), win_error::kHandleEof);
    return make_error(std::string(kPackageDamaged) + message, win_error::kHandleEof);
}

Status PackageReader::Open(std::unique_ptr<File> file, uint64_t position, uint64_t end) {
    // Closing first means a refused or failed open leaves the reader closed instead of still
    // holding the previous package.
    Close();
    if (position > end) return package_damaged("payload starts at " + std::to_string(position) + ", after its end " +
                                               std::to_string(end));
    // The seek happens before ownership is taken, so a seek failure drops the new file with the
    // argument and the reader stays closed.
    BRINDLE_TRY(const uint64_t at, file->seek(static_cast<int64_t>(position), SeekFrom::Begin));
    (void)at;
    file_ = std::move(file);
    position_ = position;
    end_ = end;
    failed_ = false;
    return {};
}

void PackageReader::Close() {
    file_.reset();
    position_ = 0;
    end_ = 0;
    failed_ = false;
}

Status PackageReader::Fail(Error error) {
    failed_ = true;
    return error;
}

// With what "name", count 8, position_ 100 and 3 bytes left, the message reads "package damaged:
// name needs 8 bytes at offset 100, but the payload has only 3 left".
Status PackageReader::TooFew(uint64_t count, std::string_view what) {
    return Fail(package_damaged(std::string(what) + " needs " + std::to_string(count) + " bytes at offset " +
                                std::to_string(position_) + ", but the payload has only " +
                                std::to_string(Remaining()) + " left"));
}

Status PackageReader::Read(std::span<uint8_t> out, std::string_view what) {
    if (file_ == nullptr) return Fail(make_error("no package is open", win_error::kInvalidHandle));
    // The whole length is checked up front, so a payload that is too short fails before any byte
    // is read.
    if (out.size() > Remaining()) return TooFew(out.size(), what);
    size_t done = 0;
    while (done < out.size()) {
        auto got = file_->read(out.subspan(done));
        if (!got) return Fail(std::move(got).error());
        // A zero-byte read inside the window means the file itself is shorter than the payload end
        // it claims.
        if (*got == 0) {
            return Fail(package_damaged(std::string(what) + ": the package file ends at offset " +
                                        std::to_string(position_ + done) + ", before the end of its payload"));
        }
        done += *got;
    }
    // position_ and the callback move only after the whole span has arrived.
    position_ += out.size();
    if (consumed_) consumed_(out.size());
    return {};
}

Expected<uint8_t> PackageReader::ReadU8(std::string_view what) {
    std::array<uint8_t, 1> bytes{};
    BRINDLE_CHECK(Read(bytes, what));
    return bytes[0];
}

Expected<uint16_t> PackageReader::ReadU16(std::string_view what) {
    std::array<uint8_t, 2> bytes{};
    BRINDLE_CHECK(Read(bytes, what));
    return load_u16(bytes.data());
}

Expected<uint32_t> PackageReader::ReadU32(std::string_view what) {
    std::array<uint8_t, 4> bytes{};
    BRINDLE_CHECK(Read(bytes, what));
    return load_u32(bytes.data());
}

Status PackageReader::Skip(uint64_t count, std::string_view what) {
    if (count > Remaining()) return TooFew(count, what);
    // Read through rather than seek, so that a file shorter than its size
    // claimed still shows up as an error.
    std::array<uint8_t, 64 * 1024> buffer{};
    while (count != 0) {
        // count 100000 is read as 65536 bytes and then 34464.
        const size_t chunk = count < buffer.size() ? static_cast<size_t>(count) : buffer.size();
        BRINDLE_CHECK(Read(std::span<uint8_t>(buffer.data(), chunk), what));
        count -= chunk;
    }
    return {};
}

Status PackageReader::CopyTo(File& out, uint64_t count, std::span<uint8_t> buffer, std::string_view what) {
    if (file_ == nullptr) return Fail(make_error("no package is open", win_error::kInvalidHandle));
    if (count > Remaining()) return TooFew(count, what);
    if (buffer.empty() && count != 0) return make_error("no transfer buffer", win_error::kInvalidParameter);
    // File::copy_from is tried first. A kNotSupported failure switches to the buffer for the rest
    // of the copy.
    bool direct = true;
    while (count != 0) {
        const uint64_t chunk = std::min<uint64_t>(count, buffer.size());
        if (direct) {
            auto copied = out.copy_from(*file_, chunk);
            if (copied && *copied == 0) {
                return Fail(package_damaged(std::string(what) + ": the package file ends at offset " +
                                            std::to_string(position_) + ", before the end of its payload"));
            }
            // A copy may move fewer bytes than chunk. count shrinks by what was copied and the
            // loop asks again.
            if (copied) {
                position_ += *copied;
                count -= *copied;
                if (consumed_) consumed_(*copied);
                continue;
            }
            // The package's position is not known after a failed copy.
            BRINDLE_CHECK(Seek(position_));
            // Errors other than kNotSupported are returned without Fail, after the position has
            // been restored.
            if (copied.error().code != win_error::kNotSupported) return std::move(copied).error();
            direct = false;
        }
        const std::span<uint8_t> part = buffer.first(static_cast<size_t>(chunk));
        BRINDLE_CHECK(Read(part, what));
        // count drops before the write, so a write failure leaves position_ after the bytes
        // already read and the reader not failed.
        count -= chunk;
        BRINDLE_CHECK(out.write(part));
    }
    return {};
}

// The file is seeked, not read, so consumed_ is not called and a short file is not noticed here.
Status PackageReader::Advance(uint64_t count, std::string_view what) {
    if (count > Remaining()) return TooFew(count, what);
    return Seek(position_ + count);
}

Status PackageReader::CheckCount(uint64_t count, uint64_t item_size, std::string_view what) {
    // Divided, not multiplied: count * item_size could wrap around.
    if (item_size != 0 && count > Remaining() / item_size) {
        return Fail(package_damaged(std::string(what) + " " + std::to_string(count) + " of at least " +
                                    std::to_string(item_size) + " bytes each cannot fit in the " +
                                    std::to_string(Remaining()) + " bytes left"));
    }
    return {};
}

Status PackageReader::Seek(uint64_t position) {
    if (file_ == nullptr) return Fail(make_error("no package is open", win_error::kInvalidHandle));
    // An offset equal to end_ is allowed: the reader then stands at the payload's end.
    if (position > end_) return Fail(package_damaged("offset " + std::to_string(position) + " lies past the payload"));
    auto moved = file_->seek(static_cast<int64_t>(position), SeekFrom::Begin);
    if (!moved) return Fail(std::move(moved).error());
    // position_ changes only once the file's own seek has succeeded.
    position_ = position;
    return {};
}

}  // namespace brindle
