/*
 * Checks ByteReader and ByteWriter, which read and write little-endian fields from a byte buffer.
 * Each read names its field. A read that does not fit returns an error naming the field, the
 * offset, the bytes wanted and the bytes left, and it leaves the position where it was, so a
 * caller may retry with a smaller field. The writer's output is read back by the reader to show
 * both use the same layout, and patch_u32 overwrites bytes already written.
 */
#include "base/bytes.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace brindle {
namespace {

TEST(ByteReader, ReadsLittleEndianFields) {
    // Each field is listed lowest byte first. FE FF FF FF is 0xFFFFFFFE, which is -2 as a
    // two's-complement i32.
    const std::vector<uint8_t> data = {0x7F,                                            // u8
                                       0x34, 0x12,                                      // u16
                                       0x78, 0x56, 0x34, 0x12,                          // u32
                                       0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01,  // u64
                                       0xFE, 0xFF, 0xFF, 0xFF};                         // i32
    ByteReader r(data);
    EXPECT_EQ(*r.u8("a"), 0x7F);
    EXPECT_EQ(*r.u16("b"), 0x1234);
    EXPECT_EQ(*r.u32("c"), 0x12345678u);
    EXPECT_EQ(*r.u64("d"), 0x0123456789ABCDEFull);
    EXPECT_EQ(*r.i32("e"), -2);
    EXPECT_TRUE(r.at_end());
    EXPECT_EQ(r.remaining(), 0u);
}

TEST(ByteReader, TruncationNamesFieldOffsetAndSizes) {
    const std::vector<uint8_t> data(12, 0);
    ByteReader r(data);
    ASSERT_TRUE(r.skip(10, "header"));
    auto count = r.u32("entry count");
    ASSERT_FALSE(count);
    // At offset 10 of 12 bytes, a u32 wants 4 bytes but only 2 remain.
    EXPECT_EQ(count.error().message, "truncated: 'entry count' needs 4 bytes at offset 10, 2 left");
    // A failed read leaves the position alone, so the caller may read smaller fields.
    EXPECT_EQ(r.position(), 10u);
    EXPECT_TRUE(r.u16("tail"));
    auto past = r.u8("flag");
    ASSERT_FALSE(past);
    // After the u16 the reader sits at offset 12, the end; a one-byte field gets "byte" in the
    // singular.
    EXPECT_EQ(past.error().message, "truncated: 'flag' needs 1 byte at offset 12, 0 left");
}

TEST(ByteReader, EveryReadAtTheEndFails) {
    const std::vector<uint8_t> data = {1, 2, 3};
    ByteReader r(data);
    ASSERT_TRUE(r.seek(3, "end"));
    EXPECT_FALSE(r.u8("x"));
    EXPECT_FALSE(r.u16("x"));
    EXPECT_FALSE(r.u32("x"));
    EXPECT_FALSE(r.u64("x"));
    EXPECT_FALSE(r.i32("x"));
    EXPECT_FALSE(r.bytes(1, "x"));
    EXPECT_FALSE(r.fixed_text(1, "x"));
    EXPECT_FALSE(r.skip(1, "x"));
    // Zero-sized requests at the end succeed.
    EXPECT_TRUE(r.bytes(0, "x"));
    EXPECT_TRUE(r.skip(0, "x"));
    EXPECT_EQ(*r.fixed_text(0, "x"), "");
}

// Counts straight from a file must be rejected whole, not wrap the position.
TEST(ByteReader, HugeCountsAreRefused) {
    const std::vector<uint8_t> data(16, 0xAA);
    // From 17, one past the buffer, up to the largest uint64. For the top values, offset 4 plus
    // the count wraps around in 64 bits, yet each must still be refused with the exact count in
    // its message and the position left at 4.
    for (uint64_t count : {uint64_t{17}, uint64_t{0xFFFFFFFF}, uint64_t{0xFFFFFFFFFFFFFFF0ull},
                           std::numeric_limits<uint64_t>::max()}) {
        ByteReader r(data);
        ASSERT_TRUE(r.skip(4, "lead"));
        auto b = r.bytes(count, "payload");
        ASSERT_FALSE(b) << count;
        EXPECT_NE(b.error().message.find("needs " + std::to_string(count) + " bytes at offset 4, 12 left"),
                  std::string::npos)
            << b.error().message;
        EXPECT_FALSE(r.skip(count, "payload")) << count;
        // seek takes an absolute offset, so each count is also tried as a target.
        EXPECT_FALSE(r.seek(count, "payload")) << count;
        EXPECT_EQ(r.position(), 4u);
    }
}

TEST(ByteReader, BytesAndSeek) {
    const std::vector<uint8_t> data = {10, 11, 12, 13, 14};
    ByteReader r(data);
    auto view = r.bytes(3, "v");
    ASSERT_TRUE(view);
    EXPECT_EQ(std::vector<uint8_t>(view->begin(), view->end()), (std::vector<uint8_t>{10, 11, 12}));
    // seek is absolute: seek(1) goes back to the byte holding 11. A target of 6 lies beyond the
    // 5-byte buffer and fails, while the earlier test showed that seeking to the end itself is
    // allowed.
    ASSERT_TRUE(r.seek(1, "back"));
    EXPECT_EQ(*r.u8("x"), 11);
    auto beyond = r.seek(6, "table offset");
    ASSERT_FALSE(beyond);
    EXPECT_NE(beyond.error().message.find("'table offset'"), std::string::npos);
}

TEST(ByteReader, FixedText) {
    const struct {
        std::vector<uint8_t> bytes;
        std::string text;
    } cases[] = {
        {{'a', 'b', 0, 0}, "ab"},
        {{'a', 'b', 0, 'z'}, "ab"},         // junk after the NUL is ignored
        {{'a', 'b', 'c', 'd'}, "abcd"},     // no NUL: the whole width
        {{0, 'x', 'y', 'z'}, ""},
    };
    // fixed_text always consumes its full width, wherever the NUL falls, so the reader ends at the
    // end in every case.
    for (const auto& c : cases) {
        ByteReader r(c.bytes);
        EXPECT_EQ(*r.fixed_text(4, "name"), c.text);
        EXPECT_TRUE(r.at_end());
    }
}

TEST(ByteWriter, WritesLittleEndianAndPatches) {
    ByteWriter w;
    w.u8(0x7F);
    w.u16(0x1234);
    // A placeholder at offset 3, after the u8 and the u16. patch_u32 later fills it, giving 78 56
    // 34 12 in the expected bytes.
    w.u32(0);
    w.u64(0x0123456789ABCDEFull);
    w.i32(-2);
    const uint8_t raw[] = {0xAA, 0xBB};
    w.bytes(raw);
    w.patch_u32(3, 0x12345678);
    const std::vector<uint8_t> expected = {0x7F, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x89,
                                           0x67, 0x45, 0x23, 0x01, 0xFE, 0xFF, 0xFF, 0xFF, 0xAA, 0xBB};
    EXPECT_EQ(w.data(), expected);

    ByteReader r(w.data());
    EXPECT_EQ(*r.u8("a"), 0x7F);
    EXPECT_EQ(*r.u16("b"), 0x1234);
    EXPECT_EQ(*r.u32("c"), 0x12345678u);
    EXPECT_EQ(*r.u64("d"), 0x0123456789ABCDEFull);
    EXPECT_EQ(*r.i32("e"), -2);
}

TEST(ByteWriter, FixedTextPadsOrRefuses) {
    ByteWriter w;
    // The width includes the terminating NUL. "abc" in 6 writes three letters and three zeros, and
    // "wxyz" in 5 fills the field exactly.
    ASSERT_TRUE(w.fixed_text("abc", 6, "name"));
    ASSERT_TRUE(w.fixed_text("", 2, "empty"));
    ASSERT_TRUE(w.fixed_text("wxyz", 5, "exact"));  // exactly fits with its NUL
    EXPECT_EQ(w.data(), (std::vector<uint8_t>{'a', 'b', 'c', 0, 0, 0, 0, 0, 'w', 'x', 'y', 'z', 0}));

    auto too_long = w.fixed_text("abcde", 5, "name");
    ASSERT_FALSE(too_long);
    EXPECT_NE(too_long.error().message.find("does not fit its 5-byte field"), std::string::npos);
    EXPECT_NE(too_long.error().message.find("'name'"), std::string::npos);
    // A zero-width field cannot hold even the NUL.
    EXPECT_FALSE(w.fixed_text("", 0, "zero width"));
    // 6 + 2 + 5 bytes; the two refused fields added nothing.
    EXPECT_EQ(w.size(), 13u);  // nothing written by refused fields
}

}  // namespace
}  // namespace brindle
