#pragma once
// The "V3" header entry: X-tags, the package's credits as numbered texts.
//
//   count  uint32
//   then per tag:
//     tag     uint32   1 author's web site, 2 author's e-mail, 3 author's
//                      name, 4 uploader's user name, 10 replaced model
//     id      uint32   number attached to the value (0 when none)
//     length  uint32   byte length of the value
//     value   length   UTF-8, not terminated
//
// The value is kept as stored; its text is the bytes up to a NUL inside.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/expected.h"

namespace brindle {

namespace xtag {

inline constexpr char kLetter = 'V';
inline constexpr uint32_t kNumber = 3;

// Tag number, id and value length.
inline constexpr size_t kHeadSize = 12;

inline constexpr uint32_t kAutorWeb = 1;
inline constexpr uint32_t kAutorMail = 2;
inline constexpr uint32_t kAutorName = 3;
inline constexpr uint32_t kUploaderName = 4;
inline constexpr uint32_t kReplacedModel = 10;

// The text of a stored value: the bytes up to the first NUL.
std::string value_text(std::span<const uint8_t> value);

}  // namespace xtag

struct XTag {
    uint32_t tag = 0;
    uint32_t id = 0;
    std::vector<uint8_t> value;  // as stored

    bool operator==(const XTag&) const = default;
};

struct XTagRecord {
    std::vector<XTag> tags;

    // Appends the entry body. A value longer than its 32-bit length can
    // say is refused and nothing is appended.
    Status encode(ByteWriter& out) const;
    // Reads the entry body. A count of more tags than the bytes left can
    // hold, and a value length past the end, are errors naming the field.
    static Expected<XTagRecord> decode(ByteReader& in);

    bool operator==(const XTagRecord&) const = default;
};

}  // namespace brindle
