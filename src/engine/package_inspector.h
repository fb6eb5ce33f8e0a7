#pragma once
// Walking a package or an uninstaller without running it: the program
// image, the header entries and install records of the payload with their
// byte ranges, and the payload end. Nothing is written and nothing is held
// in memory but a few bytes at a time, so a file of gigabytes is walked in
// a moment.
//
// Bodies carry no length field, and each identifier has a layout of its
// own. The walk therefore takes a table of body scanners: per identifier, a
// function that reads the counts and sizes at the start of a body and steps
// over it, which tells where the body ends. Whoever knows a layout (a data
// record, an install action) registers its scanner. An identifier without
// a scanner ends the walk: what follows cannot be found, so the rest of the
// file is unchecked, not damaged.

#include <cstdint>
#include <map>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/expected.h"
#include "engine/byte_source.h"
#include "engine/package_writer.h"
#include "engine/pe_image.h"

namespace brindle {

// A scanner's view of one body: reads forward from the body's start and
// never past the end of the payload. Every read is checked first; running
// past the end is a "package damaged: " error naming the field.
class BodyCursor {
public:
    BodyCursor(ByteSource& source, uint64_t start, uint64_t end)
        : source_(source), start_(start), position_(start), end_(end) {}

    Expected<uint8_t> u8(std::string_view what);
    Expected<uint16_t> u16(std::string_view what);
    Expected<uint32_t> u32(std::string_view what);
    Expected<uint64_t> u64(std::string_view what);
    Status read(std::span<uint8_t> out, std::string_view what);
    Status skip(uint64_t count, std::string_view what);
    // Checks that `count` items of at least `item_size` bytes each can
    // still follow, before a scanner loops over them.
    Status check_count(uint64_t count, uint64_t item_size, std::string_view what) const;

    uint64_t start() const { return start_; }
    uint64_t position() const { return position_; }
    uint64_t remaining() const { return end_ - position_; }

private:
    Status need(uint64_t count, std::string_view what) const;

    ByteSource& source_;
    uint64_t start_;
    uint64_t position_;
    uint64_t end_;
};

// Steps over exactly one body; its length is what the cursor moved.
using BodyScanner = std::function<Status(BodyCursor& body)>;

class BodyScanners {
public:
    // A later scanner for the same identifier replaces the earlier one.
    void add(PackageEntryId id, BodyScanner scanner);
    const BodyScanner* find(PackageEntryId id) const;

private:
    std::map<std::pair<char, uint32_t>, BodyScanner> scanners_;
};

struct InspectedEntry {
    PackageEntryId id;
    uint64_t offset = 0;       // of the identifier's letter
    uint64_t body_offset = 0;  // first byte after the identifier
    // Unknown for the entry the walk stopped at.
    std::optional<uint64_t> body_size;
    // Install records: the uint32 every body starts with, when it is there.
    std::optional<uint32_t> entry_count;
};

// What follows the last install record up to the end of the payload.
enum class PayloadEndForm {
    Missing,        // the payload stops right after the last record
    DataOffset,     // DataOffset: the packer's end, and an uninstaller's
    SignedPackage,  // DataOffset and the zero padding signing puts before the certificate table
    SignedUninstaller,  // zero padding, DataOffset, DataOffset: an uninstaller of a signed package
    Unrecognised,   // anything else
};

struct PayloadEnd {
    uint64_t offset = 0;
    uint64_t size = 0;
    PayloadEndForm form = PayloadEndForm::Missing;
};

enum class WalkResult {
    Complete,  // every entry and record was stepped over
    Stopped,   // an identifier without a scanner: the rest is unchecked
    Damaged,   // see `problem`
};

struct PackageInspection {
    uint64_t file_size = 0;
    bool pe32_plus = false;
    uint16_t machine = 0;
    PeDirectory certificates;  // file offset and size; zeros when unsigned
    uint32_t data_offset = 0;
    // Where the payload ends: the certificate table, or the end of the file.
    uint64_t payload_end = 0;

    std::optional<uint32_t> header_count;
    std::vector<InspectedEntry> header;
    uint64_t record_count_offset = 0;
    std::optional<uint32_t> record_count;
    std::vector<InspectedEntry> records;
    // Only after a complete walk.
    std::optional<PayloadEnd> end;

    WalkResult walk = WalkResult::Damaged;
    // Why the file is damaged, or where and why the walk stopped.
    std::string problem;

    // The walk was complete and the payload ends as a package or an
    // uninstaller does.
    bool intact() const;
};

// Walks the file behind `source`. A damaged package is a result, with the
// first problem found; an error means the file could not be read.
Expected<PackageInspection> inspect_package(ByteSource& source, const BodyScanners& scanners);

}  // namespace brindle
