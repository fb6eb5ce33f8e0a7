#pragma once
// The "V1" header entry: the mod's description, which every package carries
// first. A fixed block followed by the description text:
//
//   offset  width  field
//        0      1  mode              1 installer, 2 uninstaller, others kept
//        1      4  type              "TYPE_MOD"
//        5      4  mod id            "ID_MOD"
//        9      4  game id           "ID_GAME"
//       13   1024  default path      UTF-8, NUL-terminated, zero-padded
//     1037      1  publish           non-zero: checked by the site
//     1038   1024  mod name          UTF-8, NUL-terminated, zero-padded
//     2062   1024  uninstall path    UTF-8, NUL-terminated, zero-padded
//     3086      4  description length
//     3090      n  description       UTF-8, not terminated, CR LF lines
//
// The uninstaller writes this entry again from the block as read, so decode
// hands back the block byte for byte beside its fields.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "base/expected.h"

namespace brindle {

namespace mod_description {

inline constexpr char kLetter = 'V';
inline constexpr uint32_t kNumber = 1;

inline constexpr uint8_t kModeInstaller = 1;
inline constexpr uint8_t kModeUninstaller = 2;

inline constexpr size_t kTextFieldSize = 1024;
// The field keeps its terminating NUL.
inline constexpr size_t kMaxTextBytes = kTextFieldSize - 1;

inline constexpr size_t kModeOffset = 0;
inline constexpr size_t kTypeOffset = kModeOffset + 1;
inline constexpr size_t kModIdOffset = kTypeOffset + 4;
inline constexpr size_t kGameIdOffset = kModIdOffset + 4;
inline constexpr size_t kDefaultPathOffset = kGameIdOffset + 4;
inline constexpr size_t kPublishOffset = kDefaultPathOffset + kTextFieldSize;
inline constexpr size_t kModNameOffset = kPublishOffset + 1;
inline constexpr size_t kUninstallPathOffset = kModNameOffset + kTextFieldSize;
inline constexpr size_t kDescriptionLengthOffset = kUninstallPathOffset + kTextFieldSize;
inline constexpr size_t kBlockSize = kDescriptionLengthOffset + 4;

static_assert(kPublishOffset == 1037 && kModNameOffset == 1038 && kUninstallPathOffset == 2062);
static_assert(kDescriptionLengthOffset == 3086 && kBlockSize == 3090);

// Field names as errors and callers name them.
inline constexpr std::string_view kDefaultPathField = "default path";
inline constexpr std::string_view kModNameField = "mod name";
inline constexpr std::string_view kUninstallPathField = "uninstall path";

// Whether `text` can be stored in a fixed text field: at most
// kMaxTextBytes bytes and no NUL inside (the reader stops at the first NUL,
// so one inside would cut the text). `field` names it in the error.
Status check_text_field(std::string_view text, std::string_view field);

}  // namespace mod_description

struct ModDescriptionRecord {
    uint8_t mode = mod_description::kModeInstaller;
    uint32_t type = 0;
    uint32_t mod_id = 0;
    uint32_t game_id = 0;
    std::string default_path;  // UTF-8
    uint8_t publish = 0;
    std::string mod_name;        // UTF-8
    std::string uninstall_path;  // UTF-8
    std::vector<uint8_t> description;  // as stored: UTF-8, may hold anything

    // Appends the entry body. A text that does not fit its field, or a
    // description longer than its 32-bit length can say, is refused and
    // nothing is appended.
    Status encode(ByteWriter& out) const;

    struct Decoded;
    // Reads the entry body. A fixed text field without a NUL inside its
    // width and a description length past the bytes left are errors; the
    // reader is left anywhere on failure.
    static Expected<Decoded> decode(ByteReader& in);

    bool operator==(const ModDescriptionRecord&) const = default;
};

struct ModDescriptionRecord::Decoded {
    ModDescriptionRecord record;
    std::array<uint8_t, mod_description::kBlockSize> block{};  // as read
};

}  // namespace brindle
