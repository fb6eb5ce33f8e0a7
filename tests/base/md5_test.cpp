#include "base/md5.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace brindle {
namespace {

std::span<const uint8_t> as_bytes(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

struct Md5Case {
    std::string input;
    std::string digest;
};

// The test suite of RFC 1321, appendix A.5.
const std::vector<Md5Case> kRfcVectors = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(Md5, RfcVectors) {
    for (const auto& c : kRfcVectors) {
        EXPECT_EQ(lower(hex_upper(md5(as_bytes(c.input)))), c.digest) << "input: " << c.input;
    }
}

// Feeding the data in pieces of every size must not change the digest: this
// walks the buffering across block boundaries and the 55/56-byte padding edge.
TEST(Md5, PiecewiseUpdateMatchesOneShot) {
    std::string data;
    for (int i = 0; i < 300; ++i) data.push_back(static_cast<char>(i * 7 + 3));
    for (size_t length : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 128u, 300u}) {
        const auto whole = md5(as_bytes(std::string_view(data).substr(0, length)));
        for (size_t piece = 1; piece <= 70; piece += 3) {
            Md5 hash;
            for (size_t at = 0; at < length; at += piece) {
                hash.update(as_bytes(std::string_view(data).substr(at, std::min(piece, length - at))));
            }
            EXPECT_EQ(hash.finish(), whole) << "length " << length << ", piece " << piece;
        }
    }
}

TEST(Md5, MillionA) {
    const std::string data(1000000, 'a');
    EXPECT_EQ(hex_upper(md5(as_bytes(data))), "7707D6AE4E027C70EEA2A935C2296F21");
}

TEST(Md5, FinishStartsAFreshHash) {
    Md5 hash;
    hash.update(as_bytes("abc"));
    (void)hash.finish();
    EXPECT_EQ(hex_upper(hash.finish()), "D41D8CD98F00B204E9800998ECF8427E");
}

TEST(Md5, HexUpper) {
    const uint8_t bytes[] = {0x00, 0x0F, 0xA5, 0xFF};
    EXPECT_EQ(hex_upper(bytes), "000FA5FF");
    EXPECT_EQ(hex_upper({}), "");
}

// Digests computed independently: MD5 over the text's UTF-16LE bytes.
TEST(PathHash, Utf16LeDigest) {
    const struct {
        std::u16string text;
        const char* digest;
    } cases[] = {
        {u"", "D41D8CD98F00B204E9800998ECF8427E"},
        {u"C:\\Games\\GTA San Andreas", "C8E98DD4393B793978229E22F135CE93"},
        {u"C:\\Игры\\GTA San Andreas", "3A880CE1C04C74EDEDE95ABBBF711773"},
        // Non-BMP character: both surrogates are hashed as they are.
        {u"D:\\Spiele\\Grüße\\\U0001F600", "E720FE52B0024448D822E2E8D076B730"},
        // 286 bytes: longer than one block and than the internal chunk.
        {u"E:\\Ёжик в тумане\\Ёжик в тумане\\Ёжик в тумане\\Ёжик в тумане\\Ёжик в тумане\\"
         u"Ёжик в тумане\\Ёжик в тумане\\Ёжик в тумане\\Ёжик в тумане\\Ёжик в тумане\\",
         "6237744BF1966ADA97143DCD5804DE2D"},
    };
    for (const auto& c : cases) EXPECT_EQ(PathHash(c.text), c.digest) << c.digest;
}

}  // namespace
}  // namespace brindle
