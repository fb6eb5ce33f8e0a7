#pragma once
// The replace-string action's install record ("N5"):
//
//   Count         uint32   number of edits
//   then Count edits of 3131 bytes:
//   search type   uint32   0 = the line begins with the search text,
//                          1 = equals it, 2 = contains it (every occurrence)
//   replace type  uint32   0 = replace, 1 = insert before, 2 = insert after,
//                          3 = delete the line
//   file path     1024     UTF-8, NUL-terminated: relative to the edit's folder
//   search text   1024     UTF-8, NUL-terminated
//   replace text  1024     UTF-8, NUL-terminated
//   whole line       1     1 = work on whole lines, 0 = inside the line
//   EnVar           50     NUL-terminated environment-folder name
//                          ("DOCUMENTS"); empty = the game folder

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/expected.h"
#include "engine/package_reader.h"

namespace brindle {

enum class TSearchType : uint32_t { BeginsWith = 0, Equals = 1, Contains = 2 };
enum class TReplaseType : uint32_t { Replace = 0, InsertBefore = 1, InsertAfter = 2, Delete = 3 };

namespace replace_string_entry {
inline constexpr size_t kTextWidth = 1024;
inline constexpr size_t kEnVarWidth = 50;
inline constexpr size_t kSize = 4 + 4 + 3 * kTextWidth + 1 + kEnVarWidth;  // 3131
}  // namespace replace_string_entry

struct ReplaceStringEdit {
    // Kept as read: a type outside the lists above is refused when the
    // edit is carried out, not when it is read.
    uint32_t SearchType = 0;
    uint32_t ReplaceType = 0;
    std::u16string Path;
    std::u16string Search;
    std::u16string Replace;
    bool WholeLine = false;
    std::u16string EnVar;

    bool operator==(const ReplaceStringEdit&) const = default;
};

// A text that does not fit its field with its NUL, or holds a NUL, is
// refused before anything is written.
Status encode_replace_string_edit(ByteWriter& out, const ReplaceStringEdit& edit);
Expected<std::vector<uint8_t>> encode_replace_string_record(std::span<const ReplaceStringEdit> edits);

// A text field without its NUL is a damaged package.
Expected<ReplaceStringEdit> read_replace_string_edit(PackageReader& package);
Expected<ReplaceStringEdit> decode_replace_string_edit(ByteReader& in);

}  // namespace brindle
