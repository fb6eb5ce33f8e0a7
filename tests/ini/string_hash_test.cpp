/*
 * Checks TRVStringHash, a chained table from UTF-16 keys to int values in which one key can hold
 * several items. A lookup returns the first item found, which is the newest after Add and the
 * highest after AddOrdered, and -1 when nothing matches. Removing that item uncovers the next one.
 * The tests pin the hash (rotate left by two, then xor each code unit) and the UpperCase variants,
 * which match keys as if they were uppercased. They also cover growth that keeps each key's item
 * order, the spread of similar keys and reuse after removal.
 */
#include "ini/string_hash.h"

#include <gtest/gtest.h>

#include <string>

#include "base/text.h"

namespace brindle {
namespace {

// Trace for "AB": 0x41 rotated by 2 is 0x104, and xor 0x42 gives 0x146. The empty key hashes to 0,
// and a single unit hashes to itself.
TEST(StringHashTest, HashOfRotatesLeftByTwoAndXorsEachUnit) {
    struct Case {
        std::u16string key;
        uint32_t hash;
    };
    const Case cases[] = {
        {u"", 0},
        {u"A", 0x41},
        {u"AB", (0x41u << 2) ^ 0x42u},
        {u"ABC", (((0x41u << 2) ^ 0x42u) << 2) ^ 0x43u},
        // A rotation, not a shift: the top bits of 0x8000 come back round
        // to bit 1 after nine more units.
        {std::u16string(1, char16_t{0x8000}) + std::u16string(9, char16_t{0}), 0x2},
        {std::u16string(1, char16_t{0xFFFF}), 0xFFFF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TRVStringHash::HashOf(c.key), c.hash) << utf16_to_utf8(c.key);
        // Hashing lowercased text through BucketHashOfUpperCase must reach the same bucket as the
        // uppercased text through BucketHashOf, so a case-insensitive lookup finds keys that were
        // stored in upper case.
        EXPECT_EQ(TRVStringHash::BucketHashOfUpperCase(to_lower(c.key)), TRVStringHash::BucketHashOf(to_upper(c.key)));
    }
}

TEST(StringHashTest, LatestAddedItemWinsAndRemoveUncoversTheOlderOne) {
    TRVStringHash hash;
    hash.Add(u"KEY", 1);
    hash.Add(u"KEY", 2);
    hash.Add(u"OTHER", 3);
    EXPECT_EQ(hash.ValueOf(u"KEY"), 2);
    // ValueOf compares exactly, so "key" misses "KEY"; ValueOfUpperCase finds it.
    EXPECT_EQ(hash.ValueOf(u"key"), -1);  // exact comparison
    EXPECT_EQ(hash.ValueOfUpperCase(u"key"), 2);
    EXPECT_EQ(hash.ValueOf(u"MISSING"), -1);

    // Modify changes the value of the newest item and returns false when the key is absent.
    EXPECT_TRUE(hash.Modify(u"KEY", 20));
    EXPECT_EQ(hash.ValueOf(u"KEY"), 20);
    EXPECT_FALSE(hash.Modify(u"MISSING", 5));

    // Remove drops only the newest item for the key, so the older value 1 shows again. A second
    // Remove empties the key.
    hash.Remove(u"KEY");
    EXPECT_EQ(hash.ValueOf(u"KEY"), 1);
    hash.Remove(u"KEY");
    EXPECT_EQ(hash.ValueOf(u"KEY"), -1);
    EXPECT_EQ(hash.Count(), 1u);

    hash.Clear();
    EXPECT_EQ(hash.Count(), 0u);
    EXPECT_EQ(hash.ValueOf(u"OTHER"), -1);
}

// AddOrdered keeps one key's items sorted from highest to lowest, so 5, 9, 7, 1 end up as 9, 7, 5,
// 1. RemoveItem deletes the item matching both key and value anywhere in that run. Removing 5 from
// the middle leaves 7 first.
TEST(StringHashTest, AddOrderedKeepsTheHighestValueFirstWhateverTheOrderOfAdding) {
    TRVStringHash hash;
    hash.AddOrdered(u"K", 5);
    hash.AddOrdered(u"K", 9);
    hash.AddOrdered(u"K", 7);
    hash.AddOrdered(u"K", 1);
    EXPECT_EQ(hash.ValueOf(u"K"), 9);
    EXPECT_TRUE(hash.RemoveItem(u"K", 9));
    EXPECT_EQ(hash.ValueOf(u"K"), 7);
    EXPECT_FALSE(hash.RemoveItem(u"K", 9));
    EXPECT_TRUE(hash.RemoveItem(u"K", 5));
    EXPECT_EQ(hash.ValueOf(u"K"), 7);
    EXPECT_TRUE(hash.RemoveItem(u"K", 7));
    EXPECT_EQ(hash.ValueOf(u"K"), 1);
}

// ShiftValues(from, delta) adds delta to each value at or above from. (4, 1) moves B 4→5 and C 5→6
// and leaves A at 0. Then (6, -1) moves only C 6→5, because B's 5 is below 6.
TEST(StringHashTest, ShiftValuesMovesOnlyValuesFromTheGivenOne) {
    TRVStringHash hash;
    hash.Add(u"A", 0);
    hash.Add(u"B", 4);
    hash.Add(u"C", 5);
    hash.ShiftValues(4, 1);
    EXPECT_EQ(hash.ValueOf(u"A"), 0);
    EXPECT_EQ(hash.ValueOf(u"B"), 5);
    EXPECT_EQ(hash.ValueOf(u"C"), 6);
    hash.ShiftValues(6, -1);
    EXPECT_EQ(hash.ValueOf(u"B"), 5);
    EXPECT_EQ(hash.ValueOf(u"C"), 5);
}

// The table starts with 256 buckets. Two DUP items are added before any growth, and each time the
// bucket count changes the test checks that the newer one still wins. This proves rehashing keeps
// chain order.
TEST(StringHashTest, GrowsWithItsItemsAndKeepsEachKeysOrderAcrossGrowth) {
    TRVStringHash hash;
    ASSERT_EQ(hash.BucketCount(), 256u);
    hash.Add(u"DUP", 1);
    hash.Add(u"DUP", 2);
    constexpr int kCount = 20000;
    for (int i = 0; i < kCount; ++i) {
        const size_t buckets = hash.BucketCount();
        hash.Add(u"KEY" + u16(std::to_string(i)), i);
        if (hash.BucketCount() != buckets) {
            ASSERT_EQ(hash.ValueOf(u"DUP"), 2) << "after growing to " << hash.BucketCount();
        }
    }
    // After 20000 adds the table holds at most two items per bucket on average.
    EXPECT_GE(hash.BucketCount() * 2, hash.Count());
    EXPECT_GT(hash.BucketCount(), 256u);
    for (int i = 0; i < kCount; i += 97) EXPECT_EQ(hash.ValueOf(u"KEY" + u16(std::to_string(i))), i);
    EXPECT_EQ(hash.ValueOf(u"DUP"), 2);
    hash.Remove(u"DUP");
    EXPECT_EQ(hash.ValueOf(u"DUP"), 1);
}

// Numbered names with a common ending are what game configuration files
// hold; they must not pile up in a few chains.
TEST(StringHashTest, NumberedKeysWithACommonEndingSpreadOverTheBuckets) {
    TRVStringHash hash;
    // 100000 keys that differ only in their middle digits must keep every chain at 16 items or
    // fewer.
    for (int i = 0; i < 100000; ++i) hash.Add(u"WEAPON_" + u16(std::to_string(i)) + u"_DAMAGE", i);
    EXPECT_LE(hash.LongestChain(), 16u);
}

TEST(StringHashTest, ReserveSizesTheTableAheadAndFreedItemsAreReused) {
    TRVStringHash hash(4);
    // Reserve(1000) sizes the table ahead for 1000 items at up to two per bucket.
    hash.Reserve(1000);
    EXPECT_GE(hash.BucketCount() * 2, 1000u);
    // Three rounds of filling and emptying the same 100 keys run removed items back through Add.
    // The table must stay consistent and still answer lookups afterwards.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 100; ++i) hash.Add(u"K" + u16(std::to_string(i)), i);
        for (int i = 0; i < 100; ++i) hash.Remove(u"K" + u16(std::to_string(i)));
        EXPECT_EQ(hash.Count(), 0u);
    }
    hash.Add(u"K1", 1);
    EXPECT_EQ(hash.ValueOf(u"K1"), 1);
}

}  // namespace
}  // namespace brindle
