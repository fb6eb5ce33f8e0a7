#pragma once
// The room an installation needs on the game folder's volume, against the
// room there is. What a run needs at most is counted: every new file, every
// replaced file whole (it is written beside the old one before it takes
// its place) and the growth of archives edited in place; files it deletes
// free nothing until the end, so they count for nothing.

#include <cstdint>
#include <optional>
#include <string>

#include "base/expected.h"

namespace brindle {

struct DiskSpace {
    uint64_t needed = 0;
    // Unknown when the volume could not be asked.
    std::optional<uint64_t> free;

    // False only when the free room is known and too small.
    bool Enough() const { return !free || needed <= *free; }
    // How much is missing; 0 when enough.
    uint64_t Shortfall() const { return Enough() ? 0 : needed - *free; }
};

// The bytes free for this user on the volume that holds `folder`.
Expected<uint64_t> free_disk_space(const std::u16string& folder);

}  // namespace brindle
