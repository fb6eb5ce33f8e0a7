#pragma once
// MD5 (RFC 1321) and the installer's path digest.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace brindle {

class Md5 {
public:
    Md5();
    void update(std::span<const uint8_t> data);
    std::array<uint8_t, 16> finish();

private:
    void block(const uint8_t* p);
    uint32_t state_[4];
    uint64_t length_ = 0;
    uint8_t buffer_[64];
    size_t buffered_ = 0;
};

std::array<uint8_t, 16> md5(std::span<const uint8_t> data);
// 32 upper-case hexadecimal digits.
std::string hex_upper(std::span<const uint8_t> bytes);

// MD5 over the UTF-16LE bytes of `text` without terminator, as 32 upper-case
// hex digits. Names a game folder's registry key and installation lock.
std::string PathHash(std::u16string_view text);

}  // namespace brindle
