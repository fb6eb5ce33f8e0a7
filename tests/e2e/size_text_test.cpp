// Sizes as people read them, in the plan and on the progress bar.

#include <gtest/gtest.h>

#include "base/text.h"
#include "common/size_text.h"

namespace brindle {
namespace {

TEST(SizeText, BinaryUnitsWithThreeDigitsRoundedDown) {
    const struct {
        uint64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 bytes"},
        {1, "1 byte"},
        {1023, "1023 bytes"},
        {1024, "1.00 KiB"},
        {1536, "1.50 KiB"},
        {10 * 1024 - 1, "9.99 KiB"},
        {123 * 1024 + 1000, "123 KiB"},
        {1024 * 1024, "1.00 MiB"},
        {33 * 1024 * 1024 + 700 * 1024, "33.6 MiB"},
        {50ull << 30, "50.0 GiB"},
        {(3ull << 40) + (1ull << 39), "3.50 TiB"},
        {UINT64_MAX, "15.9 EiB"},
    };
    for (const auto& c : cases) EXPECT_EQ(utf16_to_utf8(size_text(c.bytes)), c.text) << c.bytes;
}

}  // namespace
}  // namespace brindle
