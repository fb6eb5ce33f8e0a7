#pragma once
// The string-to-index hash behind the ini tables' look-ups: buckets of
// singly linked chains of {key, value} items.
//
// Adding puts an item at the head of its chain and finding walks a chain
// from the head, so of several items with the same key the most recently
// added one is found. The string lists rely on a stronger form of that
// order, which AddOrdered and the other list-maintenance operations keep:
// within a chain, the items of one key are sorted by descending value. A
// look-up therefore yields the highest index stored for a key.
//
// The table starts with the bucket count given at construction and doubles
// whenever it holds more than two items per bucket, so chains stay short
// however large a list grows.
//
// HashOf is the classic hash of these tables and stays available, but the
// buckets are chosen by BucketHashOf: HashOf folds numbered keys onto few
// values (100,000 keys "WEAPON_<n>_DAMAGE" give about 4,000 distinct
// hashes), and as its low bits come from the last few characters only,
// keys with a common ending crowd into a handful of buckets. Which item a
// look-up finds depends only on the order of a key's items, so the hash
// decides speed, never results.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brindle {

class TRVStringHash {
public:
    static constexpr size_t kDefaultBucketCount = 256;

    explicit TRVStringHash(size_t bucketCount = kDefaultBucketCount);

    // Per UTF-16 unit: rotate the 32-bit hash left by 2, then XOR the unit.
    static uint32_t HashOf(std::u16string_view key);
    // FNV-1a over the UTF-16 units with a final avalanche, so every unit
    // reaches every bit of the bucket number.
    static uint32_t BucketHashOf(std::u16string_view key);
    // BucketHashOf(to_upper(key)), without building the upper-case copy.
    static uint32_t BucketHashOfUpperCase(std::u16string_view key);

    // Puts the item at the head of its chain.
    void Add(std::u16string key, int value);
    // Puts the item before the first item of the same key with a lower
    // value (or at the chain's end), keeping each key's items in descending
    // value order.
    void AddOrdered(std::u16string key, int value);

    // The value of the first item with exactly this key, or -1.
    int ValueOf(std::u16string_view key) const;
    // The same for a key stored upper-cased, given in any case.
    int ValueOfUpperCase(std::u16string_view key) const;

    // Sets the value of the first item with this key; false when absent.
    bool Modify(std::u16string_view key, int value);
    // Unlinks the first item with this key.
    void Remove(std::u16string_view key);
    // Unlinks the item with this key and value; false when absent.
    bool RemoveItem(std::u16string_view key, int value);
    // Adds `delta` to every value >= `from`. A list calls this when lines
    // move after an insert or delete; the shift keeps the value order.
    void ShiftValues(int from, int delta);

    void Clear();
    // Sets the bucket count ahead of adding `count` items, so a bulk load
    // does not grow the table step by step.
    void Reserve(size_t count);

    size_t Count() const { return count_; }
    size_t BucketCount() const { return buckets_.size(); }
    // The most items in one chain: how far a look-up may have to walk.
    size_t LongestChain() const;

private:
    static constexpr uint32_t kNone = UINT32_MAX;

    struct Item {
        uint32_t next = kNone;
        uint32_t hash = 0;
        int value = 0;
        std::u16string key;
    };

    size_t BucketOf(uint32_t hash) const { return hash % buckets_.size(); }
    uint32_t NewItem(std::u16string key, uint32_t hash, int value);
    void FreeItem(uint32_t index);
    // Unlinks the item at `index` whose predecessor is `previous` (kNone
    // for the chain's head) from bucket `bucket`.
    void Unlink(size_t bucket, uint32_t previous, uint32_t index);
    void GrowIfCrowded();
    void Rehash(size_t bucketCount);

    // Items live in one pool, linked by index; freed slots are reused.
    std::vector<Item> items_;
    std::vector<uint32_t> buckets_;
    uint32_t freeList_ = kNone;
    size_t count_ = 0;
};

}  // namespace brindle
