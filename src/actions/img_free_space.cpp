#include "actions/img_free_space.h"

#include <algorithm>

namespace brindle {

void TCompressor::AddBlock(uint64_t offset, uint64_t size) {
    // An empty block holds no data and bounds no hole.
    if (size != 0) blocks_.push_back({offset, size});
}

uint64_t TCompressor::FindFreeBlock(uint64_t needed, uint64_t endSector) const {
    std::vector<Block> sorted = blocks_;
    std::sort(sorted.begin(), sorted.end(), [](const Block& a, const Block& b) { return a.Offset < b.Offset; });
    bool found = false;
    uint64_t bestStart = 0;
    uint64_t bestGap = 0;
    // The end of everything in use so far: with overlapping blocks a hole
    // starts only after the block that reaches furthest.
    uint64_t reach = 0;
    for (size_t i = 0; i < sorted.size(); ++i) {
        reach = std::max(reach, sorted[i].Offset + sorted[i].Size);
        if (i + 1 == sorted.size()) break;
        const uint64_t next = std::min(sorted[i + 1].Offset, endSector);
        if (next <= reach) continue;
        const uint64_t gap = next - reach;
        // A hole exactly as large as the need is passed over; the smallest
        // larger one wins, the first of equals.
        if (gap > needed && (!found || gap < bestGap)) {
            found = true;
            bestStart = reach;
            bestGap = gap;
        }
    }
    return found ? bestStart : std::max(endSector, reach);
}

}  // namespace brindle
