#pragma once
// An in-memory byte stream: a growable buffer with a read/write position,
// for code that fills or drains data the way it would a file (binary ini
// values, records built before they are written out).
//
// The position may lie past the end, as with a file: reading there yields
// nothing and writing there first fills the gap with zero bytes. The stream
// never grows beyond kMaxSize, so a bad length from outside input fails as
// a value instead of exhausting memory.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include "base/expected.h"

namespace brindle {

class MemoryStream {
public:
    enum class Origin { Begin, Current, End };

    static constexpr uint64_t kMaxSize = uint64_t{1} << 30;
    // The Windows codes a file would report for the same failures.
    static constexpr uint32_t kErrorNotEnoughMemory = 8;
    static constexpr uint32_t kErrorInvalidParameter = 87;
    static constexpr uint32_t kErrorNegativeSeek = 131;

    MemoryStream() = default;
    explicit MemoryStream(std::vector<uint8_t> data) : data_(std::move(data)) {}

    size_t size() const { return data_.size(); }
    size_t position() const { return position_; }
    const std::vector<uint8_t>& data() const { return data_; }

    // The bytes from the position to the end (empty when past the end).
    std::span<const uint8_t> remaining() const {
        if (position_ >= data_.size()) return {};
        return std::span<const uint8_t>(data_).subspan(position_);
    }

    // Copies up to buffer.size() bytes from the position and advances past
    // them; returns how many were copied (0 at or past the end).
    size_t read(std::span<uint8_t> buffer) {
        const auto source = remaining();
        const size_t count = std::min(buffer.size(), source.size());
        if (count != 0) std::memcpy(buffer.data(), source.data(), count);
        position_ += count;
        return count;
    }

    // Writes all of `bytes` at the position, extending the stream as needed.
    Status write(std::span<const uint8_t> bytes) {
        if (bytes.size() > kMaxSize - position_) {
            return make_error("memory stream would exceed its size limit", kErrorNotEnoughMemory);
        }
        const size_t end = position_ + bytes.size();
        if (end > data_.size()) data_.resize(end);
        if (!bytes.empty()) std::memcpy(data_.data() + position_, bytes.data(), bytes.size());
        position_ = end;
        return {};
    }

    // Moves the position; returns the new one. Before the start fails with
    // 131, beyond kMaxSize with 87; the position is then unchanged.
    Expected<uint64_t> seek(int64_t offset, Origin origin) {
        int64_t base = 0;
        switch (origin) {
            case Origin::Begin: base = 0; break;
            case Origin::Current: base = static_cast<int64_t>(position_); break;
            case Origin::End: base = static_cast<int64_t>(data_.size()); break;
        }
        // Both operands are within +-2^63 and base is at most kMaxSize, so
        // checking against the limits before adding cannot overflow.
        if (offset < -base) return make_error("seek before the start of a memory stream", kErrorNegativeSeek);
        if (offset > static_cast<int64_t>(kMaxSize) - base) {
            return make_error("seek beyond the size limit of a memory stream", kErrorInvalidParameter);
        }
        position_ = static_cast<size_t>(base + offset);
        return static_cast<uint64_t>(position_);
    }

    // Truncates or zero-extends; the position stays where it is.
    Status set_size(uint64_t size) {
        if (size > kMaxSize) return make_error("memory stream would exceed its size limit", kErrorNotEnoughMemory);
        data_.resize(static_cast<size_t>(size));
        return {};
    }

    void clear() {
        data_.clear();
        position_ = 0;
    }

    std::vector<uint8_t> take() {
        position_ = 0;
        return std::exchange(data_, {});
    }

private:
    std::vector<uint8_t> data_;
    size_t position_ = 0;
};

}  // namespace brindle
