#pragma once
// Little-endian byte reading and writing. Every read goes through ByteReader,
// which checks the bytes left before it touches them and names the field
// in its error, so a malformed file produces a message, never a crash.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"

namespace brindle {

class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> data) : data_(data) {}

    size_t position() const { return pos_; }
    size_t size() const { return data_.size(); }
    size_t remaining() const { return data_.size() - pos_; }
    bool at_end() const { return pos_ == data_.size(); }

    Expected<uint8_t> u8(std::string_view field);
    Expected<uint16_t> u16(std::string_view field);
    Expected<uint32_t> u32(std::string_view field);
    Expected<uint64_t> u64(std::string_view field);
    Expected<int32_t> i32(std::string_view field);
    // A view of the next `count` bytes (valid while the underlying data lives).
    Expected<std::span<const uint8_t>> bytes(uint64_t count, std::string_view field);
    // A fixed-width NUL-padded text field: the bytes up to the first NUL.
    Expected<std::string> fixed_text(size_t width, std::string_view field);
    Status skip(uint64_t count, std::string_view field);
    Status seek(uint64_t offset, std::string_view field);

private:
    Status need(uint64_t count, std::string_view field) const;

    std::span<const uint8_t> data_;
    size_t pos_ = 0;
};

class ByteWriter {
public:
    ByteWriter() = default;

    const std::vector<uint8_t>& data() const { return out_; }
    std::vector<uint8_t> take() { return std::move(out_); }
    size_t size() const { return out_.size(); }

    void u8(uint8_t v);
    void u16(uint16_t v);
    void u32(uint32_t v);
    void u64(uint64_t v);
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void bytes(std::span<const uint8_t> v);
    // Writes `text`, a NUL and zero padding up to `width`. A text that does
    // not fit with its NUL is refused, never cut.
    Status fixed_text(std::string_view text, size_t width, std::string_view field);
    // Overwrites 4 bytes at `offset` (for counts known only at the end).
    void patch_u32(size_t offset, uint32_t v);

private:
    std::vector<uint8_t> out_;
};

// Plain helpers for fixed layouts whose bounds the caller has checked.
inline uint16_t load_u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t load_u32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
inline void store_u16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void store_u32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

}  // namespace brindle
