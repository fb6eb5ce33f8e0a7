/*
 * Maps UTF-16 keys to int values by separate chaining: items live in one vector and chains link
 * them by index, not by pointer. Removed items go onto a free list threaded through the same next
 * field and are reused by the next insert, so an item keeps its index until Clear. Duplicate keys
 * are allowed; Add puts the newest first in its chain, AddOrdered keeps a key's items by
 * descending value, and look-ups take the first match. Each item keeps its bucket hash, so Rehash
 * redistributes chains without hashing keys again.
 */
#include "ini/string_hash.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "base/text.h"

namespace brindle {

namespace {

uint32_t rotate_left_2(uint32_t h) { return (h << 2) | (h >> 30); }

// The 32-bit FNV-1a offset basis and prime, applied once per UTF-16 unit.
constexpr uint32_t kFnvOffset = 2166136261u;
constexpr uint32_t kFnvPrime = 16777619u;

// Spreads every input bit over the whole word; the bucket number takes
// only the low bits.
uint32_t avalanche(uint32_t h) {
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

// Compares a stored upper-case key with a key given in any case.
bool equals_upper_case(std::u16string_view stored, std::u16string_view key) {
    // Only the query is upper-cased, so a stored key with any lower-case letter never matches.
    if (stored.size() != key.size()) return false;
    for (size_t i = 0; i < key.size(); ++i) {
        if (stored[i] != to_upper(key[i])) return false;
    }
    return true;
}

}  // namespace

// A zero count becomes 1, so the bucket vector is never empty.
TRVStringHash::TRVStringHash(size_t bucketCount) : buckets_(bucketCount == 0 ? 1 : bucketCount, kNone) {}

uint32_t TRVStringHash::HashOf(std::u16string_view key) {
    uint32_t h = 0;
    // Rotating two bits per unit overlaps the characters in the word: for "AB", h goes 0x41, then
    // (0x41 << 2) ^ 0x42 = 0x146.
    for (char16_t c : key) h = rotate_left_2(h) ^ c;
    return h;
}

uint32_t TRVStringHash::BucketHashOf(std::u16string_view key) {
    uint32_t h = kFnvOffset;
    for (char16_t c : key) h = (h ^ c) * kFnvPrime;
    return avalanche(h);
}

uint32_t TRVStringHash::BucketHashOfUpperCase(std::u16string_view key) {
    uint32_t h = kFnvOffset;
    // Upper-casing each unit first gives the BucketHashOf value of the upper-case key, so
    // ValueOfUpperCase reaches the chain of a key stored in upper case.
    for (char16_t c : key) h = (h ^ to_upper(c)) * kFnvPrime;
    return avalanche(h);
}

uint32_t TRVStringHash::NewItem(std::u16string key, uint32_t hash, int value) {
    uint32_t index;
    // A freed slot is reused before the vector grows; its next field names the following free
    // slot.
    if (freeList_ != kNone) {
        index = freeList_;
        freeList_ = items_[index].next;
    } else {
        // kNone ends chains and the free list, so it can never be a real index.
        assert(items_.size() < kNone);
        index = static_cast<uint32_t>(items_.size());
        items_.emplace_back();
    }
    Item& item = items_[index];
    item.key = std::move(key);
    item.hash = hash;
    item.value = value;
    item.next = kNone;
    ++count_;
    return index;
}

void TRVStringHash::FreeItem(uint32_t index) {
    Item& item = items_[index];
    // Swapping with an empty string frees the key's memory now rather than when the slot is
    // reused.
    std::u16string().swap(item.key);
    item.next = freeList_;
    freeList_ = index;
    --count_;
}

void TRVStringHash::Unlink(size_t bucket, uint32_t previous, uint32_t index) {
    // Without a previous item the removed one is the chain's head.
    if (previous == kNone) {
        buckets_[bucket] = items_[index].next;
    } else {
        items_[previous].next = items_[index].next;
    }
    FreeItem(index);
}

void TRVStringHash::Add(std::u16string key, int value) {
    const uint32_t hash = BucketHashOf(key);
    const size_t bucket = BucketOf(hash);
    const uint32_t index = NewItem(std::move(key), hash, value);
    // Pushed at the head, so the newest of several equal keys is the one look-ups find.
    items_[index].next = buckets_[bucket];
    buckets_[bucket] = index;
    // Growth comes after linking, because Rehash moves only items already in chains.
    GrowIfCrowded();
}

void TRVStringHash::AddOrdered(std::u16string key, int value) {
    const uint32_t hash = BucketHashOf(key);
    const size_t bucket = BucketOf(hash);
    uint32_t previous = kNone;
    uint32_t current = buckets_[bucket];
    while (current != kNone) {
        const Item& item = items_[current];
        // Stops before the first item of this key with a smaller value: with values 5 and 2
        // stored, adding 3 gives 5, 3, 2; with none smaller it goes to the chain's end.
        if (item.hash == hash && item.value < value && item.key == key) break;
        previous = current;
        current = item.next;
    }
    const uint32_t index = NewItem(std::move(key), hash, value);
    items_[index].next = current;
    if (previous == kNone) {
        buckets_[bucket] = index;
    } else {
        items_[previous].next = index;
    }
    GrowIfCrowded();
}

int TRVStringHash::ValueOf(std::u16string_view key) const {
    const uint32_t hash = BucketHashOf(key);
    for (uint32_t i = buckets_[BucketOf(hash)]; i != kNone; i = items_[i].next) {
        const Item& item = items_[i];
        // The stored hash is compared first as a cheap filter; -1 comes back when no item matches.
        if (item.hash == hash && item.key == key) return item.value;
    }
    return -1;
}

int TRVStringHash::ValueOfUpperCase(std::u16string_view key) const {
    const uint32_t hash = BucketHashOfUpperCase(key);
    for (uint32_t i = buckets_[BucketOf(hash)]; i != kNone; i = items_[i].next) {
        const Item& item = items_[i];
        if (item.hash == hash && equals_upper_case(item.key, key)) return item.value;
    }
    return -1;
}

bool TRVStringHash::Modify(std::u16string_view key, int value) {
    const uint32_t hash = BucketHashOf(key);
    for (uint32_t i = buckets_[BucketOf(hash)]; i != kNone; i = items_[i].next) {
        Item& item = items_[i];
        if (item.hash == hash && item.key == key) {
            // Only the first match changes; other items of that key keep their values.
            item.value = value;
            return true;
        }
    }
    return false;
}

void TRVStringHash::Remove(std::u16string_view key) {
    const uint32_t hash = BucketHashOf(key);
    const size_t bucket = BucketOf(hash);
    uint32_t previous = kNone;
    for (uint32_t i = buckets_[bucket]; i != kNone; previous = i, i = items_[i].next) {
        const Item& item = items_[i];
        if (item.hash == hash && item.key == key) {
            // Only the first item of the key goes; an absent key changes nothing.
            Unlink(bucket, previous, i);
            return;
        }
    }
}

bool TRVStringHash::RemoveItem(std::u16string_view key, int value) {
    const uint32_t hash = BucketHashOf(key);
    const size_t bucket = BucketOf(hash);
    uint32_t previous = kNone;
    for (uint32_t i = buckets_[bucket]; i != kNone; previous = i, i = items_[i].next) {
        const Item& item = items_[i];
        // Matching the value as well picks one particular item among duplicates of the key.
        if (item.value == value && item.hash == hash && item.key == key) {
            Unlink(bucket, previous, i);
            return true;
        }
    }
    return false;
}

void TRVStringHash::ShiftValues(int from, int delta) {
    // Freed slots are shifted too; their values are never read.
    for (Item& item : items_) {
        // Values 2, 4 and 7 with from 4 and delta -1 become 2, 3 and 6.
        if (item.value >= from) item.value += delta;
    }
}

size_t TRVStringHash::LongestChain() const {
    size_t longest = 0;
    for (uint32_t head : buckets_) {
        size_t length = 0;
        for (uint32_t i = head; i != kNone; i = items_[i].next) ++length;
        longest = std::max(longest, length);
    }
    return longest;
}

void TRVStringHash::Clear() {
    items_.clear();
    std::fill(buckets_.begin(), buckets_.end(), kNone);
    freeList_ = kNone;
    count_ = 0;
}

void TRVStringHash::Reserve(size_t count) {
    // Doubles until count fits at two items per bucket, the limit GrowIfCrowded uses: from 16
    // buckets, 100 items give 32, then 64.
    size_t wanted = buckets_.size();
    while (count > 2 * wanted) wanted *= 2;
    if (wanted != buckets_.size()) Rehash(wanted);
    items_.reserve(count);
}

void TRVStringHash::GrowIfCrowded() {
    // With 8 buckets, the 17th item doubles them to 16.
    if (count_ > 2 * buckets_.size()) Rehash(2 * buckets_.size());
}

void TRVStringHash::Rehash(size_t bucketCount) {
    std::vector<uint32_t> heads(bucketCount, kNone);
    std::vector<uint32_t> tails(bucketCount, kNone);
    // Walking each old chain from its head and appending at the new chains'
    // tails keeps the relative order of a key's items, which all move to
    // the same new chain.
    for (uint32_t head : buckets_) {
        uint32_t i = head;
        while (i != kNone) {
            const uint32_t next = items_[i].next;
            // Uses the stored hash instead of the key; freed slots are on no chain and are not
            // visited.
            const size_t bucket = items_[i].hash % bucketCount;
            items_[i].next = kNone;
            if (tails[bucket] == kNone) {
                heads[bucket] = i;
            } else {
                items_[tails[bucket]].next = i;
            }
            tails[bucket] = i;
            i = next;
        }
    }
    buckets_ = std::move(heads);
}

}  // namespace brindle
