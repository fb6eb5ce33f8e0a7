#pragma once
// The directory of a San Andreas IMG archive ("VER2"), field by field. The
// whole archive is one file of 2048-byte sectors:
//
//   offset  width        field
//   0       4            magic ("VER2"); read and written back unchanged
//   4       4            Count, number of directory entries
//   8       Count x 32   directory entries:
//                          0   4   Offset  first sector of the entry's data
//                          4   2   streaming size, in sectors
//                          6   2   archive size, in sectors
//                          8  24   Name    NUL-terminated, at most 23 bytes
//   ...                  entry data in whole sectors, after the directory
//
// An entry's size is read as the game reads it: the archive size when it
// is not 0, otherwise the streaming size. This program writes the size as
// the streaming size with an archive size of 0, the layout the game and
// other archive tools read; an entry that uses the archive size keeps both
// fields as they were until its data changes.
//
// Offsets and sizes count sectors; byte positions are computed in 64 bits
// (an Offset of 2^21 sectors already lies past 4 GiB). Names are bytes of
// the Windows code page 1252 as the game stores them. Entries may share
// sectors (other archive tools leave archives so): each names its data,
// whoever else names it too.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"
#include "platform/file_system.h"

namespace brindle {

namespace img {
inline constexpr uint64_t kSector = 2048;
inline constexpr uint64_t kHeaderSize = 8;
inline constexpr uint64_t kEntrySize = 32;
inline constexpr size_t kNameWidth = 24;
// The longest name that leaves room for its NUL.
inline constexpr size_t kMaxNameLength = kNameWidth - 1;
inline constexpr uint32_t kMagicVer2 = 0x32524556;  // "VER2"
// The largest size a directory entry can state.
inline constexpr uint32_t kMaxEntrySectors = 0xFFFF;
// The code page of entry names.
inline constexpr uint32_t kNameCodePage = 1252;

inline constexpr uint64_t sectors_for(uint64_t bytes) { return (bytes + kSector - 1) / kSector; }
inline constexpr uint64_t sector_bytes(uint64_t sectors) { return sectors * kSector; }
// Where directory entry `index` lies in the file.
inline constexpr uint64_t entry_position(uint64_t index) { return kHeaderSize + index * kEntrySize; }
// The end of a directory of `count` entries.
inline constexpr uint64_t directory_end(uint64_t count) { return entry_position(count); }
}  // namespace img

struct ImgHeader {
    uint32_t Magic = img::kMagicVer2;
    uint32_t Count = 0;
};

struct ImgEntry {
    uint32_t Offset = 0;
    // Sectors of data, as the game reads them.
    uint32_t Size = 0;
    // The name's bytes up to its NUL (all 24 when there is none).
    std::string Name;
    // The name field holds its NUL.
    bool Terminated = true;
    // The size came from the archive size field (offset 6); the streaming
    // size beside it is kept, so that the entry is written back as it was.
    bool ArchiveSizeField = false;
    uint16_t StreamingSize = 0;

    uint64_t ByteOffset() const { return img::sector_bytes(Offset); }
    uint64_t ByteSize() const { return img::sector_bytes(Size); }
    uint64_t EndSector() const { return uint64_t{Offset} + Size; }

    bool operator==(const ImgEntry&) const = default;
};

std::array<uint8_t, img::kHeaderSize> encode_img_header(const ImgHeader& header);
ImgHeader decode_img_header(std::span<const uint8_t, img::kHeaderSize> bytes);
// Refuses a name longer than 23 bytes or holding a NUL, and a size larger
// than a directory entry states.
Expected<std::array<uint8_t, img::kEntrySize>> encode_img_entry(const ImgEntry& entry);
ImgEntry decode_img_entry(std::span<const uint8_t, img::kEntrySize> bytes);

// An entry name as the archive stores it, from a record's name: refused
// when a character has no place in the code page or the name is empty or
// longer than 23 bytes.
Expected<std::string> img_name_bytes(std::u16string_view name);
std::u16string img_name_text(std::string_view bytes);
// Names as the install action compares them: without case.
bool img_names_equal_ignore_case(std::string_view a, std::string_view b);

struct ImgDirectory {
    ImgHeader Header;
    std::vector<ImgEntry> Entries;
    uint64_t FileSize = 0;

    // Where data appended to the archive starts: the larger of the file
    // size rounded up to whole sectors and the end of the highest entry that
    // holds data.
    uint64_t EndSector() const;
};

// Reads the header and the whole directory. Fails when the file is too
// short for the header or for Count entries.
Expected<ImgDirectory> read_img_directory(File& file);

// Whether the header names the game's archive format ("VER2").
bool img_magic_known(const ImgHeader& header);

// Whether `earlier`, listed right before `later`, is what a removal cut
// off while moving `later` up into its place leaves: `later` again, or only
// its first 24 bytes (place, size and 16 bytes of name) over the end of the
// entry that was there. A write is cut off at a sector or page boundary,
// and with 8 header bytes before the 32-byte entries every such boundary
// falls 24 bytes into an entry.
bool img_interrupted_twin(const ImgEntry& earlier, const ImgEntry& later);

// What makes an archive unfit for editing, one line per fault (empty for a
// sound one): a magic other than "VER2", entries whose data lies past the
// end of the file or over the header and directory, names without their
// NUL. Entries that share sectors are no fault.
std::vector<std::string> img_directory_faults(const ImgDirectory& directory);

}  // namespace brindle
