#pragma once
// TCompressor: where new data goes inside an IMG archive. It is filled with
// the blocks in use (every entry's data, and the header and directory as a
// block at sector 0) and picks the smallest hole between them that is
// strictly larger than the need, or the end of the archive when no hole is.
// Holes are what earlier replacements and removals left behind; an archive
// is never compacted.
//
// Blocks may overlap (archives edited by other tools); the space a block
// covers is never handed out, whatever other blocks say.

#include <cstdint>
#include <vector>

namespace brindle {

class TCompressor {
public:
    struct Block {
        uint64_t Offset = 0;  // sectors
        uint64_t Size = 0;    // sectors
    };

    void AddBlock(uint64_t offset, uint64_t size);
    // The first sector of the place for `needed` sectors; `endSector` is
    // where the archive's data ends (appending starts there).
    uint64_t FindFreeBlock(uint64_t needed, uint64_t endSector) const;

    const std::vector<Block>& Blocks() const { return blocks_; }

private:
    std::vector<Block> blocks_;
};

}  // namespace brindle
