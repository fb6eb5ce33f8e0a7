#pragma once
// The archive actions' install record: "N3" (install into an archive) and
// "N4" (delete from an archive) share one entry layout, and each is also
// the undo record of the other.
//
//   Count        uint32   number of entries
//   then Count entries:
//   ArchivePath  1024     UTF-8, NUL-terminated, NUL-padded: the archive,
//                         relative to the game folder (models\gta3.img)
//   Name          100     UTF-8, NUL-terminated: the entry inside the
//                         archive (at most 23 bytes are meaningful)
//   EnVar          50     environment-folder name, carried only
//   DataSize        4     N3: length of the content; N4: ignored (0)
//   content  DataSize     N3 only: the entry's bytes
//
// An "N3" undo record holds the entry's previous data and size (whole
// sectors); an "N4" undo record names an entry an installation added.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/expected.h"
#include "engine/package_reader.h"

namespace brindle {

namespace archive_entry {
inline constexpr size_t kPathWidth = 1024;
inline constexpr size_t kNameWidth = 100;
inline constexpr size_t kEnVarWidth = 50;
inline constexpr size_t kHeaderSize = kPathWidth + kNameWidth + kEnVarWidth + 4;  // 1178
}  // namespace archive_entry

struct ArchiveEntryHeader {
    std::u16string ArchivePath;
    std::u16string Name;
    std::u16string EnVar;
    uint32_t DataSize = 0;

    bool operator==(const ArchiveEntryHeader&) const = default;
};

// Refuses a text that does not fit its field with its NUL, or holds a NUL.
Status encode_archive_entry_header(ByteWriter& out, const ArchiveEntryHeader& header);
// Reads an entry's header. `size` gets DataSize whenever the bytes could be
// read, also when a field is refused, so the content can be passed over.
Expected<ArchiveEntryHeader> read_archive_entry_header(PackageReader& package, uint32_t& size);
Expected<ArchiveEntryHeader> decode_archive_entry_header(ByteReader& in);

// A record of one entry: Count = 1 and the header; an "N3" record's content
// follows it.
Expected<std::vector<uint8_t>> encode_single_archive_record_head(const ArchiveEntryHeader& header);

}  // namespace brindle
