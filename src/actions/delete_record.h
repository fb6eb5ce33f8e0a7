#pragma once
// The delete action's install record ("N2"), which is also the undo record
// that removes what an installation added:
//
//   Count      uint32   number of entries
//   then Count entries of 1074 bytes:
//   Path       1024     UTF-8, NUL-terminated, NUL-padded: relative to the
//                       entry's folder, '\' separators
//   EnVar        50     NUL-terminated name of an environment folder
//                       ("DOCUMENTS"); empty = the game folder
//
// The same two fields open every entry of the copy record (copy_record.h).
//
// What a path names, as the delete action reads it:
//  - a file: deleted (its original saved first when an uninstaller is
//    being written);
//  - a path ending in '\': a folder the installation created; an uninstall
//    removes it at the end of its run when it is empty by then;
//  - an existing folder without the trailing '\' (the Valve games' mod
//    folder): removed with its content at the end of the run.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "base/expected.h"
#include "engine/package_reader.h"

namespace brindle {

namespace file_entry {
inline constexpr size_t kPathWidth = 1024;
inline constexpr size_t kEnVarWidth = 50;
// Path and EnVar together: a whole delete entry.
inline constexpr size_t kNameSize = kPathWidth + kEnVarWidth;
}  // namespace file_entry

// One entry: where a file (or folder) lies.
struct DeleteEntry {
    std::u16string Path;
    std::u16string EnVar;

    bool operator==(const DeleteEntry&) const = default;
};

// Writes the 1074 bytes of an entry. A text that does not fit its field
// with its NUL, or holds a NUL, is refused before anything is written.
Status encode_delete_entry(ByteWriter& out, const DeleteEntry& entry);
// A whole record body: Count and the entries.
Expected<std::vector<uint8_t>> encode_delete_record(std::span<const DeleteEntry> entries);

// Reads one entry. A field without its NUL is a damaged package.
Expected<DeleteEntry> read_delete_entry(PackageReader& package);
Expected<DeleteEntry> decode_delete_entry(ByteReader& in);

}  // namespace brindle
