/*
 * Checks MemoryStream, a byte buffer with one position used by both reads and writes. Writes
 * overwrite in place, extend the data past its end and move the position on. Reads copy as many
 * bytes as are left and the buffer holds, then advance. Seeks count from the start, the current
 * position or the end. A failing seek, write or resize returns an error status and leaves the
 * position and size unchanged.
 */
#include "base/memory_stream.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace brindle {
namespace {

// The span points into the braced list's array, so each caller passes it straight into the call
// that uses it.
std::span<const uint8_t> bytes(std::initializer_list<uint8_t> list) { return {list.begin(), list.size()}; }

TEST(MemoryStreamTest, ReadsAndWritesAtThePosition) {
    MemoryStream stream;
    ASSERT_TRUE(stream.write(bytes({1, 2, 3, 4})));
    EXPECT_EQ(stream.position(), 4u);
    ASSERT_TRUE(stream.seek(1, MemoryStream::Origin::Begin));
    // Writing at position 1 replaces one byte without inserting: {1,2,3,4} becomes {1,9,3,4} and
    // the position moves to 2.
    ASSERT_TRUE(stream.write(bytes({9})));
    EXPECT_EQ(stream.data(), (std::vector<uint8_t>{1, 9, 3, 4}));

    std::array<uint8_t, 8> buffer{};
    // Copies min(8 buffer bytes, 2 left) = 2 bytes, {3,4}, and leaves the position at the end, so
    // the next read returns 0.
    EXPECT_EQ(stream.read(buffer), 2u);
    EXPECT_EQ(buffer[0], 3);
    EXPECT_EQ(stream.read(buffer), 0u);

    // End -1 is position 3, leaving one byte; Current -2 from there gives 1.
    ASSERT_TRUE(stream.seek(-1, MemoryStream::Origin::End));
    EXPECT_EQ(stream.remaining().size(), 1u);
    ASSERT_TRUE(stream.seek(-2, MemoryStream::Origin::Current));
    EXPECT_EQ(stream.position(), 1u);
}

TEST(MemoryStreamTest, PositionsPastTheEndReadNothingAndWritesFillTheGap) {
    MemoryStream stream(std::vector<uint8_t>{1});
    // Seeking past the end succeeds: size 1 + 3 puts the position at 4.
    ASSERT_TRUE(stream.seek(3, MemoryStream::Origin::End));
    std::array<uint8_t, 4> buffer{};
    EXPECT_EQ(stream.read(buffer), 0u);
    EXPECT_TRUE(stream.remaining().empty());
    // Writing at 4 into one byte of data zero-fills positions 1 to 3 before placing 7.
    ASSERT_TRUE(stream.write(bytes({7})));
    EXPECT_EQ(stream.data(), (std::vector<uint8_t>{1, 0, 0, 0, 7}));
}

TEST(MemoryStreamTest, BadSeeksAndOversizeWritesFailAndChangeNothing) {
    MemoryStream stream(std::vector<uint8_t>{1, 2});
    ASSERT_TRUE(stream.seek(1, MemoryStream::Origin::Begin));

    // From position 1, -2 would give -1.
    const auto before_start = stream.seek(-2, MemoryStream::Origin::Current);
    ASSERT_FALSE(before_start);
    EXPECT_EQ(before_start.error().code, MemoryStream::kErrorNegativeSeek);
    // Offsets that would leave the int64 range fail instead of wrapping.
    EXPECT_FALSE(stream.seek(INT64_MIN, MemoryStream::Origin::End));
    EXPECT_FALSE(stream.seek(INT64_MAX, MemoryStream::Origin::Current));
    EXPECT_EQ(stream.position(), 1u);

    // Seeking to exactly kMaxSize is allowed, but one more byte would need size kMaxSize + 1.
    ASSERT_TRUE(stream.seek(static_cast<int64_t>(MemoryStream::kMaxSize), MemoryStream::Origin::Begin));
    const Status written = stream.write(bytes({1}));
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().code, MemoryStream::kErrorNotEnoughMemory);
    EXPECT_FALSE(stream.set_size(MemoryStream::kMaxSize + 1));
    EXPECT_EQ(stream.size(), 2u);

    ASSERT_TRUE(stream.set_size(1));
    EXPECT_EQ(stream.data(), std::vector<uint8_t>{1});
    // take() hands over the contents and leaves the stream empty.
    EXPECT_EQ(stream.take(), std::vector<uint8_t>{1});
    EXPECT_EQ(stream.size(), 0u);
}

}  // namespace
}  // namespace brindle
