#pragma once
// The "V2" header entry: the mod's screenshots.
//
//   count  uint32
//   then per picture:
//     format  uint8    1 JPEG, 2 Windows bitmap, 3 GIF, 4 PNG; any other
//                      value: the bytes are stepped over, no picture
//     size    uint32   byte length of the picture data
//     data    size     the picture file's bytes

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/bytes.h"
#include "base/expected.h"

namespace brindle {

namespace scrins {

inline constexpr char kLetter = 'V';
inline constexpr uint32_t kNumber = 2;

// Format byte and size.
inline constexpr size_t kHeadSize = 5;

enum class ScrinFormat : uint8_t { Jpeg = 1, Bitmap = 2, Gif = 3, Png = 4 };

// Whether the format byte names a picture format the window can show.
inline bool known_format(uint8_t format) { return format >= 1 && format <= 4; }

}  // namespace scrins

struct ScrinEntry {
    uint8_t format = 1;
    std::vector<uint8_t> data;

    bool operator==(const ScrinEntry&) const = default;
};

// Every entry, known formats and others alike, as stored.
struct ScrinRecord {
    std::vector<ScrinEntry> pictures;

    // Appends the entry body. A picture larger than its 32-bit size can say
    // is refused and nothing is appended.
    Status encode(ByteWriter& out) const;
    // Reads the entry body. A count of more pictures than the bytes left
    // can hold, and a size past the end, are errors naming the field.
    static Expected<ScrinRecord> decode(ByteReader& in);

    bool operator==(const ScrinRecord&) const = default;
};

}  // namespace brindle
