#pragma once
// The copy action's install record ("N1"), which is also the undo record
// that puts a saved original back:
//
//   Count      uint32   number of entries
//   then Count entries:
//   Path       1024     as in the delete record (delete_record.h)
//   EnVar        50     as in the delete record
//   DataSize      4     length of the content in bytes
//   content  DataSize   the file's bytes, stored plainly
//
// Contents are never held whole: the header is read or written here and the
// bytes are streamed by whoever has them.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "actions/delete_record.h"
#include "base/bytes.h"
#include "base/expected.h"
#include "engine/package_reader.h"

namespace brindle {

namespace copy_entry {
inline constexpr size_t kHeaderSize = file_entry::kNameSize + 4;  // 1078
}

// The fixed part of an entry, in front of its content.
struct CopyEntryHeader {
    DeleteEntry Name;
    uint32_t DataSize = 0;

    bool operator==(const CopyEntryHeader&) const = default;
};

Status encode_copy_entry_header(ByteWriter& out, const CopyEntryHeader& header);
// Reads an entry's header. `size` gets DataSize whenever the stream could
// be read, also when the name is refused (a field without its NUL), so
// that the content can still be passed over.
Expected<CopyEntryHeader> read_copy_entry_header(PackageReader& package, uint32_t& size);
Expected<CopyEntryHeader> decode_copy_entry_header(ByteReader& in);

// The start of a record of one entry (Count = 1 and the header); the
// caller streams DataSize bytes of content after it.
Expected<std::vector<uint8_t>> encode_single_copy_record_head(const CopyEntryHeader& header);

}  // namespace brindle
