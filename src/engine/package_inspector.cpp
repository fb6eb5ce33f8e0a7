/*
 * Walks a package through a BodyCursor that runs from DataOffset to the payload end. Walk::Run
 * calls Image, Header, Records and End in that order. Each step fills the shared PackageInspection
 * and returns false to stop the walk. Header and Records read each identifier and pass the body to
 * Body, which runs the registered scanner on a cursor of its own and then skips the main cursor by
 * as many bytes as that cursor moved. Stop sorts errors: a message that begins with
 * kPackageDamaged marks the result Damaged, and any other error goes back to the caller of
 * inspect_package.
 */
#include "engine/package_inspector.h"

#include <algorithm>
#include <array>
#include <set>

#include "base/bytes.h"
#include "engine/data_offset_resource.h"
#include "engine/package_reader.h"

namespace brindle {

namespace {

// An identifier: letter (1 byte) and number (4 bytes).
constexpr uint64_t kIdentifierSize = 5;
// Every install record's body begins with its uint32 entry count.
constexpr uint64_t kMinRecordSize = kIdentifierSize + 4;
// The longest payload end there is: 7 bytes of padding and two DataOffsets.
constexpr uint64_t kLongestPayloadEnd = 7 + 4 + 4;

// rfind at position 0 matches only a message that begins with the damaged-package prefix, and that
// prefix is how a finding is told apart from a read error.
bool is_finding(const Error& error) { return error.message.rfind(kPackageDamaged, 0) == 0; }

// Stop puts its own location in front of the message, so the prefix is removed and `problem` reads
// as the location followed by the finding.
std::string without_prefix(std::string message) {
    if (message.rfind(kPackageDamaged, 0) == 0) message.erase(0, kPackageDamaged.size());
    return message;
}

// An empty span counts as all zero, which lets an 8-byte tail with no padding pass the padding
// test in classify_end.
bool all_zero(std::span<const uint8_t> bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; });
}

// Example: at offset 1000, eight bytes holding DataOffset and then four zero bytes end at 1008, a
// multiple of 8, so the tail is SignedPackage; four bytes holding DataOffset alone are DataOffset.
PayloadEndForm classify_end(std::span<const uint8_t> tail, uint64_t offset, uint32_t data_offset) {
    if (tail.empty()) return PayloadEndForm::Missing;
    // True only when four bytes exist at `at` and they equal DataOffset.
    auto holds_offset = [&](size_t at) { return tail.size() >= at + 4 && load_u32(tail.data() + at) == data_offset; };
    if (tail.size() == 4 && holds_offset(0)) return PayloadEndForm::DataOffset;
    // Signing pads the payload with zeros to a multiple of 8.
    if (tail.size() > 4 && tail.size() < 12 && holds_offset(0) && all_zero(tail.subspan(4)) &&
        (offset + tail.size()) % 8 == 0) {
        return PayloadEndForm::SignedPackage;
    }
    // The tail is zero padding of 0 to 7 bytes followed by two copies of DataOffset, and the
    // second copy must start on a multiple of 8: at offset 1001 an 11-byte tail has padding 3, and
    // 1001 + 3 + 4 = 1008.
    if (tail.size() >= 8 && tail.size() <= kLongestPayloadEnd) {
        const size_t padding = tail.size() - 8;
        if (all_zero(tail.first(padding)) && holds_offset(padding) && holds_offset(padding + 4) &&
            (offset + padding + 4) % 8 == 0) {
            return PayloadEndForm::SignedUninstaller;
        }
    }
    // Tails of 12 or more bytes that fail the two-copy test end here too, as do shorter tails that
    // match no form.
    return PayloadEndForm::Unrecognised;
}

// Holds references only: inspect_package owns the PackageInspection and the walk fills it in
// place, so a walk that stops early still leaves everything it found.
class Walk {
public:
    Walk(ByteSource& source, const BodyScanners& scanners, PackageInspection& result)
        : source_(source), scanners_(scanners), result_(result) {}

    // False when the walk ends early; `result_` says why.
    Expected<bool> Run();

private:
    Expected<bool> Image();
    Expected<bool> Header(BodyCursor& payload);
    Expected<bool> Records(BodyCursor& payload);
    Status End(BodyCursor& payload);
    // Steps over one body. False when no scanner knows it (the walk stops).
    Expected<bool> Body(BodyCursor& payload, InspectedEntry& entry, const std::string& name);

    // A finding ends the walk as damaged; any other error is a failure to
    // read the file, which the caller gets.
    Expected<bool> Stop(Error error, const std::string& where);

    ByteSource& source_;
    const BodyScanners& scanners_;
    PackageInspection& result_;
};

// Returning false rather than an error lets a damaged package reach the caller as a result.
// `where` goes in front of the message and is empty when the message already names its place.
Expected<bool> Walk::Stop(Error error, const std::string& where) {
    if (!is_finding(error)) return error;
    result_.walk = WalkResult::Damaged;
    result_.problem = where + without_prefix(std::move(error.message));
    return false;
}

// A step that returns false has already set `walk` and `problem`. Only End's failure is routed
// through Stop here, and `walk` becomes Complete only after End has run.
Expected<bool> Walk::Run() {
    BRINDLE_TRY(const bool image, Image());
    if (!image) return false;

    // Both bounds were set by Image, so no cursor can read into the certificate table.
    BodyCursor payload(source_, result_.data_offset, result_.payload_end);
    BRINDLE_TRY(const bool header, Header(payload));
    if (!header) return false;
    BRINDLE_TRY(const bool records, Records(payload));
    if (!records) return false;
    if (Status end = End(payload); !end) return Stop(std::move(end).error(), "payload end: ");
    result_.walk = WalkResult::Complete;
    return true;
}

Expected<bool> Walk::Image() {
    auto image = read_pe_image(source_);
    // The program image is read like the installer reads it: any fault in
    // it is a damaged package.
    if (!image) return Stop(package_damaged(std::move(image).error().message), "program image: ");
    result_.pe32_plus = image->pe32_plus;
    result_.machine = image->machine;
    result_.certificates = image->certificates;

    auto data_offset = read_data_offset(source_);
    if (!data_offset) return Stop(package_damaged(std::move(data_offset).error().message), "program image: ");
    result_.data_offset = *data_offset;
    const uint64_t size = source_.size();
    // A DataOffset equal to the file size passes this test; the payload is then empty, and reading
    // the header count fails as damaged.
    if (*data_offset > size) {
        return Stop(package_damaged("DataOffset " + std::to_string(*data_offset) +
                                    " lies past the end of the file (" + std::to_string(size) + " bytes)"),
                    "");
    }
    // The payload may not overlap the sections: if they end at 0x5000, a DataOffset of 0x4800 is
    // damaged.
    if (const uint64_t extent = pe_image_extent(*image); *data_offset < extent) {
        return Stop(package_damaged("DataOffset " + std::to_string(*data_offset) +
                                    " lies inside the program image, whose sections end at " + std::to_string(extent)),
                    "");
    }
    const PeDirectory& certificates = image->certificates;
    // A certificate table at or after DataOffset ends the payload. If there is no table (address
    // 0), or the table lies before DataOffset, the payload runs to the end of the file.
    result_.payload_end =
        certificates.address != 0 && certificates.address >= *data_offset ? certificates.address : size;
    return true;
}

// Reads the uint32 count and checks that this many 5-byte identifiers can fit before looping; then
// it reads each identifier and steps over its body.
Expected<bool> Walk::Header(BodyCursor& payload) {
    auto count = payload.u32("header count");
    // A failed count read becomes the Status, so both failures go through a single Stop.
    Status fits = count ? payload.check_count(*count, kIdentifierSize, "header entries:") : Status(count.error());
    if (!fits) return Stop(std::move(fits).error(), "");
    result_.header_count = *count;

    // A repeated identifier is damage; the entry is still recorded, so the result shows where the
    // repeat sits.
    std::set<std::pair<char, uint32_t>> seen;
    for (uint32_t i = 0; i < *count; ++i) {
        InspectedEntry entry;
        entry.offset = payload.position();
        auto letter = payload.u8("header entry identifier");
        auto number = letter ? payload.u32("header entry identifier") : Expected<uint32_t>(letter.error());
        if (!number) return Stop(std::move(number).error(), "");
        entry.id = PackageEntryId{static_cast<char>(*letter), *number};
        entry.body_offset = payload.position();
        const std::string name = "header entry " + entry_id_text(entry.id);
        if (!seen.insert({entry.id.letter, entry.id.number}).second) {
            result_.header.push_back(entry);
            return Stop(package_damaged("appears twice"), name + ": ");
        }
        BRINDLE_TRY(const bool known, Body(payload, entry, name));
        result_.header.push_back(entry);
        // The entry is pushed before the walk stops on an unknown identifier, so the list ends
        // with the entry the walk stopped at, with body_size unset.
        if (!known) return false;
    }
    return true;
}

Expected<bool> Walk::Records(BodyCursor& payload) {
    // Stored before the count is read, so the offset is known even when that read fails.
    result_.record_count_offset = payload.position();
    auto count = payload.u32("record count");
    // Each record needs at least nine bytes: a five-byte identifier and a four-byte entry count.
    Status fits = count ? payload.check_count(*count, kMinRecordSize, "install records:") : Status(count.error());
    if (!fits) return Stop(std::move(fits).error(), "");
    result_.record_count = *count;

    for (uint32_t i = 0; i < *count; ++i) {
        InspectedEntry entry;
        entry.offset = payload.position();
        auto letter = payload.u8("install record identifier");
        auto number = letter ? payload.u32("install record identifier") : Expected<uint32_t>(letter.error());
        if (!number) return Stop(std::move(number).error(), "record " + std::to_string(i + 1) + ": ");
        entry.id = PackageEntryId{static_cast<char>(*letter), *number};
        entry.body_offset = payload.position();
        // The entry count is read through a separate cursor, so `payload` stays at the body's
        // start for Body. With fewer than four bytes left the count stays unset.
        if (payload.remaining() >= 4) {
            BodyCursor peek(source_, entry.body_offset, result_.payload_end);
            BRINDLE_TRY(entry.entry_count, peek.u32("entry count"));
        }
        const std::string name = "record " + std::to_string(i + 1) + " (" + entry_id_text(entry.id) + ")";
        BRINDLE_TRY(const bool known, Body(payload, entry, name));
        result_.records.push_back(entry);
        if (!known) return false;
    }
    return true;
}

Expected<bool> Walk::Body(BodyCursor& payload, InspectedEntry& entry, const std::string& name) {
    const BodyScanner* scanner = scanners_.find(entry.id);
    if (scanner == nullptr) {
        result_.walk = WalkResult::Stopped;
        result_.problem = name + " at offset " + std::to_string(entry.offset) +
                          ": no reader for this identifier, so the rest of the file is not checked";
        return false;
    }
    // The scanner's cursor starts at the body, so a failing scanner leaves `payload` where it was,
    // and the cursor's movement is the body's size.
    BodyCursor body(source_, entry.body_offset, result_.payload_end);
    if (Status scanned = (*scanner)(body); !scanned) {
        // Stop turns a finding into false, so the walk ends; any other error passes out unchanged.
        BRINDLE_TRY(const bool go_on, Stop(std::move(scanned).error(), name + ": "));
        return go_on;
    }
    entry.body_size = body.position() - body.start();
    // Both cursors end at payload_end and `payload` stands at body_offset, so the skip covers
    // exactly the bytes the scanner stepped over.
    BRINDLE_CHECK(payload.skip(*entry.body_size, "body"));
    return true;
}

// Reads and classifies at most 15 bytes after the last record; a longer remainder is marked
// Unrecognised without being read.
Status Walk::End(BodyCursor& payload) {
    PayloadEnd end;
    end.offset = payload.position();
    end.size = payload.remaining();
    std::array<uint8_t, kLongestPayloadEnd> tail{};
    if (end.size <= tail.size()) {
        const std::span<uint8_t> bytes(tail.data(), static_cast<size_t>(end.size));
        BRINDLE_CHECK(payload.read(bytes, "payload end"));
        end.form = classify_end(bytes, end.offset, result_.data_offset);
    } else {
        end.form = PayloadEndForm::Unrecognised;
    }
    result_.end = end;
    return {};
}

}  // namespace

// Compares against remaining() instead of adding count to the position, so a huge count cannot
// wrap around.
Status BodyCursor::need(uint64_t count, std::string_view what) const {
    if (count > remaining()) {
        return package_damaged(std::string(what) + ": " + std::to_string(count) + " bytes at offset " +
                               std::to_string(position_) + " run past the end of the payload (" +
                               std::to_string(remaining()) + " bytes left)");
    }
    return {};
}

// The range check comes before the read, and the position moves only after both succeed; on
// failure it stays where it was.
Status BodyCursor::read(std::span<uint8_t> out, std::string_view what) {
    BRINDLE_CHECK(need(out.size(), what));
    BRINDLE_CHECK(source_.read_at(position_, out, what));
    position_ += out.size();
    return {};
}

Expected<uint8_t> BodyCursor::u8(std::string_view what) {
    std::array<uint8_t, 1> bytes{};
    BRINDLE_CHECK(read(bytes, what));
    return bytes[0];
}

Expected<uint16_t> BodyCursor::u16(std::string_view what) {
    std::array<uint8_t, 2> bytes{};
    BRINDLE_CHECK(read(bytes, what));
    return load_u16(bytes.data());
}

Expected<uint32_t> BodyCursor::u32(std::string_view what) {
    std::array<uint8_t, 4> bytes{};
    BRINDLE_CHECK(read(bytes, what));
    return load_u32(bytes.data());
}

Expected<uint64_t> BodyCursor::u64(std::string_view what) {
    std::array<uint8_t, 8> bytes{};
    BRINDLE_CHECK(read(bytes, what));
    // The low half comes from the first four bytes and the high half from the next four.
    return uint64_t{load_u32(bytes.data())} | (uint64_t{load_u32(bytes.data() + 4)} << 32);
}

// Moves the position without reading, after the same range check that reads use.
Status BodyCursor::skip(uint64_t count, std::string_view what) {
    BRINDLE_CHECK(need(count, what));
    position_ += count;
    return {};
}

Status BodyCursor::check_count(uint64_t count, uint64_t item_size, std::string_view what) const {
    // Divided, not multiplied: count * item_size could wrap around.
    if (item_size != 0 && count > remaining() / item_size) {
        return package_damaged(std::string(what) + " " + std::to_string(count) + " of at least " +
                               std::to_string(item_size) + " bytes each cannot fit in the " +
                               std::to_string(remaining()) + " bytes left");
    }
    return {};
}

void BodyScanners::add(PackageEntryId id, BodyScanner scanner) {
    scanners_[{id.letter, id.number}] = std::move(scanner);
}

// Points into the map, or is null when no scanner is registered for the identifier.
const BodyScanner* BodyScanners::find(PackageEntryId id) const {
    const auto found = scanners_.find({id.letter, id.number});
    return found == scanners_.end() ? nullptr : &found->second;
}

// Missing and Unrecognised ends fail, and so does a walk that stopped or found damage; the
// DataOffset, SignedPackage and SignedUninstaller forms pass.
bool PackageInspection::intact() const {
    return walk == WalkResult::Complete && end.has_value() && end->form != PayloadEndForm::Missing &&
           end->form != PayloadEndForm::Unrecognised;
}

// file_size is set before the walk, so it is present even when the walk stops at the image.
// Findings and stops come back as false, so BRINDLE_CHECK passes out only errors reading the file.
Expected<PackageInspection> inspect_package(ByteSource& source, const BodyScanners& scanners) {
    PackageInspection result;
    result.file_size = source.size();
    Walk walk(source, scanners, result);
    BRINDLE_CHECK(walk.Run());
    return result;
}

}  // namespace brindle
