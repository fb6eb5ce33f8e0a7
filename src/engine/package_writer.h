#pragma once
// Writes a package: the stub program's image, with its "FILE" resource set
// to the image's length, followed by the payload:
//
//   HeaderCount      uint32
//   header entries   HeaderCount times: letter (1 byte), number (uint32), body
//   RecordCount      uint32
//   install records  RecordCount times: letter (1 byte), number (uint32), body
//   payload end      DataOffset (uint32)
//
// Bodies carry no length field and have a layout of their own per
// identifier, so each is produced by a function the caller supplies. It may
// append bytes and stream files: a payload of a gigabyte passes through a
// fixed buffer and never sits in memory.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"
#include "platform/file_system.h"

namespace brindle {

// "V1", "N5": a letter and a number, written as the letter followed by the
// number in decimal.
struct PackageEntryId {
    char letter = 0;
    uint32_t number = 0;

    bool operator==(const PackageEntryId&) const = default;
};
std::string entry_id_text(PackageEntryId id);

// Where a body's bytes go. Writes fail with the file system's error (112
// when the disk is full).
class RecordBodyWriter {
public:
    virtual ~RecordBodyWriter() = default;

    virtual Status write(std::span<const uint8_t> bytes) = 0;
    // Bytes this body has so far.
    virtual uint64_t written() const = 0;

    Status write_u32(uint32_t value);
    // Streams exactly `size` bytes from `source`'s current position. A
    // source that ends sooner is an error naming `name` (38).
    Status copy_from(File& source, uint64_t size, std::u16string_view name);
    // Streams a whole file and gives its size. The size is taken once, when
    // the file is opened; others may read the file meanwhile, not write it.
    Expected<uint64_t> copy_file(FileSystem& fs, std::u16string_view path);
};

using BodyWriterFn = std::function<Status(RecordBodyWriter&)>;

struct PackageEntry {
    PackageEntryId id;
    BodyWriterFn write_body;
};

struct PackageSummary {
    struct Placed {
        uint64_t offset = 0;     // of the entry's letter
        uint64_t body_size = 0;  // bytes after the identifier
    };
    uint32_t data_offset = 0;  // the program image's length: where the payload starts
    uint64_t size = 0;         // the whole package
    std::vector<Placed> header;
    std::vector<Placed> records;
};

// Writes the package to `out` from its start, cutting off anything it held.
// The stub must be a bare program: a PE image with a 4-byte "FILE" RCDATA
// resource that holds 0 (or already its own length), no certificate table
// (signing comes after packing, or it would sign only the stub) and less
// than 4 GiB. A body function's failure, and any failed write, ends the
// package there with an error naming the entry. Durability (File::flush)
// is left to the caller.
Expected<PackageSummary> write_package(File& out, std::span<const uint8_t> stub,
                                       std::span<const PackageEntry> header,
                                       std::span<const PackageEntry> records);

}  // namespace brindle
