/*
 * Implements the bounds-checked little-endian reader and the appending writer declared in the
 * header. Each ByteReader read first asks need whether enough bytes remain, and only then loads
 * through load_le and advances pos_, so a failed read leaves the position unchanged. ByteWriter
 * appends with store_le, pads fixed text fields with zeros, and can overwrite an earlier u32
 * through patch_u32 once a count is known.
 */
#include "base/bytes.h"

#include <algorithm>
#include <cassert>

namespace brindle {

namespace {

// For field "count", count 4, offset 10 and 2 left this reads "truncated: 'count' needs 4 bytes at
// offset 10, 2 left".
Error truncated(std::string_view field, uint64_t count, size_t offset, size_t left) {
    std::string message = "truncated: '";
    message += field;
    message += "' needs ";
    message += std::to_string(count);
    message += count == 1 ? " byte at offset " : " bytes at offset ";
    message += std::to_string(offset);
    message += ", ";
    message += std::to_string(left);
    message += " left";
    return make_error(std::move(message));
}

// Assembles the value lowest byte first, so the bytes 01 02 load as 0x0201 for a uint16_t; the
// caller must already have checked that sizeof(T) bytes exist.
template <class T>
T load_le(const uint8_t* p) {
    uint64_t v = 0;
    for (size_t i = 0; i < sizeof(T); ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
    return static_cast<T>(v);
}

// Appends the lowest byte first, the mirror of load_le.
template <class T>
void store_le(std::vector<uint8_t>& out, T value) {
    const auto v = static_cast<uint64_t>(value);
    for (size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

// The count stays 64-bit and is compared against what is left, never added
// to the position, so a count read from a hostile file cannot wrap around.
Status ByteReader::need(uint64_t count, std::string_view field) const {
    if (count > remaining()) return truncated(field, count, pos_, remaining());
    return {};
}

Expected<uint8_t> ByteReader::u8(std::string_view field) {
    BRINDLE_CHECK(need(1, field));
    return data_[pos_++];
}

Expected<uint16_t> ByteReader::u16(std::string_view field) {
    BRINDLE_CHECK(need(2, field));
    // The load happens only after need succeeded, and pos_ moves after it, so on failure the
    // reader stays where it was.
    const auto v = load_le<uint16_t>(data_.data() + pos_);
    pos_ += 2;
    return v;
}

Expected<uint32_t> ByteReader::u32(std::string_view field) {
    BRINDLE_CHECK(need(4, field));
    const auto v = load_le<uint32_t>(data_.data() + pos_);
    pos_ += 4;
    return v;
}

Expected<uint64_t> ByteReader::u64(std::string_view field) {
    BRINDLE_CHECK(need(8, field));
    const auto v = load_le<uint64_t>(data_.data() + pos_);
    pos_ += 8;
    return v;
}

Expected<int32_t> ByteReader::i32(std::string_view field) {
    // The 32 bits are kept as they are, so 0xFFFFFFFF reads as -1.
    BRINDLE_TRY(const uint32_t v, u32(field));
    return static_cast<int32_t>(v);
}

Expected<std::span<const uint8_t>> ByteReader::bytes(uint64_t count, std::string_view field) {
    BRINDLE_CHECK(need(count, field));
    // The cast cannot lose bits, because need has just shown that count is at most remaining(),
    // which is a size_t.
    const auto n = static_cast<size_t>(count);
    auto view = data_.subspan(pos_, n);
    pos_ += n;
    return view;
}

Expected<std::string> ByteReader::fixed_text(size_t width, std::string_view field) {
    // The full width is consumed even when a NUL comes early; with no NUL at all, the whole width
    // becomes the text.
    BRINDLE_TRY(const auto raw, bytes(width, field));
    const auto* begin = reinterpret_cast<const char*>(raw.data());
    const auto* end = std::find(begin, begin + raw.size(), '\0');
    return std::string(begin, end);
}

Status ByteReader::skip(uint64_t count, std::string_view field) {
    BRINDLE_CHECK(need(count, field));
    pos_ += static_cast<size_t>(count);
    return {};
}

// Seeking to the very end is allowed (a reader may stop there); beyond it is not.
Status ByteReader::seek(uint64_t offset, std::string_view field) {
    if (offset > data_.size()) {
        std::string message = "out of range: '";
        message += field;
        message += "' seeks to offset ";
        message += std::to_string(offset);
        message += ", size is ";
        message += std::to_string(data_.size());
        return make_error(std::move(message));
    }
    pos_ = static_cast<size_t>(offset);
    return {};
}

void ByteWriter::u8(uint8_t v) { out_.push_back(v); }
void ByteWriter::u16(uint16_t v) { store_le(out_, v); }
void ByteWriter::u32(uint32_t v) { store_le(out_, v); }
void ByteWriter::u64(uint64_t v) { store_le(out_, v); }

void ByteWriter::bytes(std::span<const uint8_t> v) { out_.insert(out_.end(), v.begin(), v.end()); }

Status ByteWriter::fixed_text(std::string_view text, size_t width, std::string_view field) {
    // Text plus its NUL must fit in width; with width 0, even empty text is refused.
    if (text.size() >= width) {
        std::string message = "'";
        message += field;
        message += "' text of ";
        message += std::to_string(text.size());
        message += " bytes does not fit its ";
        message += std::to_string(width);
        message += "-byte field";
        return make_error(std::move(message));
    }
    out_.insert(out_.end(), text.begin(), text.end());
    // Text of 3 bytes in an 8-byte field gets 5 zero bytes, and the first of them is its NUL.
    out_.resize(out_.size() + (width - text.size()), 0);
    return {};
}

void ByteWriter::patch_u32(size_t offset, uint32_t v) {
    // Patching only ever targets a place this writer wrote itself.
    assert(offset <= out_.size() && out_.size() - offset >= 4);
    // Writes lowest byte first, the same order u32 uses, so a patched count reads back like any
    // other.
    store_u32(out_.data() + offset, v);
}

}  // namespace brindle
