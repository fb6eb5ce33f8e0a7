/*
 * Computes MD5 digests incrementally and formats them as upper-case hex. update groups input into
 * 64-byte blocks for block, which mixes each into the four-word state_; leftover bytes wait in
 * buffer_. finish pushes padding and the bit length through update, reads out the state, and
 * resets the object. PathHash feeds UTF-16 text in as little-endian bytes.
 */
#include "base/md5.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/bytes.h"

namespace brindle {

namespace {

// Per-step shift amounts, four per round.
constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// floor(abs(sin(i + 1)) * 2^32), the additive constants of RFC 1321.
constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

}  // namespace

Md5::Md5() : state_{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476}, buffer_{} {}

void Md5::block(const uint8_t* p) {
    uint32_t x[16];
    // The sixteen words are read little-endian whatever the host's byte order.
    for (int i = 0; i < 16; ++i) x[i] = load_u32(p + 4 * i);

    uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    for (int i = 0; i < 64; ++i) {
        const int round = i / 16;
        uint32_t f;
        int g;
        switch (round) {
            case 0: f = (b & c) | (~b & d); g = i; break;
            // Each round has its own mixing function f and word order g; step 17 uses word
            // (5*17+1)%16 = 6.
            case 1: f = (d & b) | (~d & c); g = (5 * i + 1) % 16; break;
            case 2: f = b ^ c ^ d; g = (3 * i + 5) % 16; break;
            default: f = c ^ (b | ~d); g = (7 * i) % 16; break;
        }
        const uint32_t rotated = std::rotl(a + f + kSine[i] + x[g], kShift[round][i % 4]);
        // The words shift one place each step, and only b takes the new value.
        a = d;
        d = c;
        c = b;
        b = b + rotated;
    }
    // Adding the block's result to the previous state chains the blocks together.
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
}

void Md5::update(std::span<const uint8_t> data) {
    if (data.empty()) return;
    length_ += data.size();
    size_t i = 0;
    if (buffered_ > 0) {
        const size_t take = std::min(data.size(), sizeof(buffer_) - buffered_);
        std::memcpy(buffer_ + buffered_, data.data(), take);
        buffered_ += take;
        i = take;
        // With 60 bytes buffered and 10 arriving, 4 complete the block and 6 are left for the code
        // below.
        if (buffered_ < sizeof(buffer_)) return;
        block(buffer_);
        buffered_ = 0;
    }
    // Whole blocks are hashed straight from the caller's data without copying.
    for (; data.size() - i >= 64; i += 64) block(data.data() + i);
    const size_t rest = data.size() - i;
    if (rest > 0) std::memcpy(buffer_, data.data() + i, rest);
    buffered_ = rest;
}

std::array<uint8_t, 16> Md5::finish() {
    // Padding: a 1 bit, zeros up to 56 bytes mod 64, then the bit length.
    const uint64_t bit_length = length_ * 8;
    uint8_t pad[72] = {0x80};
    // With 10 bytes buffered, 46 padding bytes plus 8 length bytes make 64; with 60 buffered, 60
    // plus 8 reach 128. The largest case, 56 buffered, needs 72, the size of pad.
    const size_t pad_size = (buffered_ < 56 ? 56 : 120) - buffered_;
    for (int i = 0; i < 8; ++i) pad[pad_size + i] = static_cast<uint8_t>(bit_length >> (8 * i));
    update(std::span<const uint8_t>(pad, pad_size + 8));

    // The digest is read before the object is reset, so the same Md5 can hash another message.
    std::array<uint8_t, 16> digest{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) digest[4 * i + j] = static_cast<uint8_t>(state_[i] >> (8 * j));
    }
    *this = Md5();
    return digest;
}

std::array<uint8_t, 16> md5(std::span<const uint8_t> data) {
    Md5 hash;
    hash.update(data);
    return hash.finish();
}

std::string hex_upper(std::span<const uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        // High nibble first, so the byte 0x3A becomes "3A".
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 0x0F]);
    }
    return out;
}

std::string PathHash(std::u16string_view text) {
    // The digest is defined over little-endian code units whatever the host's order.
    Md5 hash;
    // The chunk holds 64 code units and is flushed each time it fills.
    uint8_t chunk[128];
    size_t filled = 0;
    for (char16_t c : text) {
        chunk[filled++] = static_cast<uint8_t>(c);
        chunk[filled++] = static_cast<uint8_t>(c >> 8);
        if (filled == sizeof(chunk)) {
            hash.update(chunk);
            filled = 0;
        }
    }
    // When the text is a multiple of 64 units this tail is empty, and update ignores it.
    hash.update(std::span<const uint8_t>(chunk, filled));
    const auto digest = hash.finish();
    return hex_upper(digest);
}

}  // namespace brindle
