#include "common/known_layouts.h"

#include <array>

#include "actions/copy_record.h"
#include "actions/delete_record.h"
#include "base/bytes.h"
#include "engine/package_reader.h"
#include "presentation/mod_description_record.h"
#include "presentation/screenshot_record.h"
#include "presentation/xtag_record.h"

namespace brindle {

Status scan_mod_description(BodyCursor& body) {
    std::array<uint8_t, mod_description::kBlockSize> block{};
    BRINDLE_CHECK(body.read(block, "mod description"));
    const uint32_t length = load_u32(block.data() + mod_description::kDescriptionLengthOffset);
    BRINDLE_CHECK(body.skip(length, "description"));
    // The fixed block alone decodes the text fields; the description text
    // itself may hold any bytes.
    store_u32(block.data() + mod_description::kDescriptionLengthOffset, 0);
    ByteReader reader(block);
    if (auto decoded = ModDescriptionRecord::decode(reader); !decoded) {
        return package_damaged(std::move(decoded).error().message);
    }
    return {};
}

Status scan_screenshots(BodyCursor& body) {
    BRINDLE_TRY(const uint32_t count, body.u32("V2 picture count"));
    BRINDLE_CHECK(body.check_count(count, scrins::kHeadSize, "V2 pictures"));
    for (uint32_t i = 0; i < count; ++i) {
        BRINDLE_CHECK(body.u8("V2 picture format"));
        BRINDLE_TRY(const uint32_t size, body.u32("V2 picture size"));
        BRINDLE_CHECK(body.skip(size, "V2 picture data"));
    }
    return {};
}

Status scan_xtags(BodyCursor& body) {
    BRINDLE_TRY(const uint32_t count, body.u32("V3 tag count"));
    BRINDLE_CHECK(body.check_count(count, xtag::kHeadSize, "V3 tags"));
    for (uint32_t i = 0; i < count; ++i) {
        BRINDLE_CHECK(body.u32("V3 tag number"));
        BRINDLE_CHECK(body.u32("V3 tag id"));
        BRINDLE_TRY(const uint32_t length, body.u32("V3 tag value length"));
        BRINDLE_CHECK(body.skip(length, "V3 tag value"));
    }
    return {};
}

Status scan_copy_record(BodyCursor& body) {
    BRINDLE_TRY(const uint32_t count, body.u32("N1 entry count"));
    BRINDLE_CHECK(body.check_count(count, copy_entry::kHeaderSize, "N1 entries"));
    std::array<uint8_t, copy_entry::kHeaderSize> header{};
    for (uint32_t i = 0; i < count; ++i) {
        BRINDLE_CHECK(body.read(header, "N1 entry"));
        ByteReader reader(header);
        BRINDLE_TRY(const CopyEntryHeader entry, decode_copy_entry_header(reader));
        BRINDLE_CHECK(body.skip(entry.DataSize, "N1 entry content"));
    }
    return {};
}

Status scan_delete_record(BodyCursor& body) {
    BRINDLE_TRY(const uint32_t count, body.u32("N2 entry count"));
    BRINDLE_CHECK(body.check_count(count, file_entry::kNameSize, "N2 entries"));
    std::array<uint8_t, file_entry::kNameSize> bytes{};
    for (uint32_t i = 0; i < count; ++i) {
        BRINDLE_CHECK(body.read(bytes, "N2 entry"));
        ByteReader reader(bytes);
        BRINDLE_CHECK(decode_delete_entry(reader));
    }
    return {};
}

BodyScanners known_body_scanners() {
    BodyScanners scanners;
    scanners.add(PackageEntryId{mod_description::kLetter, mod_description::kNumber}, scan_mod_description);
    scanners.add(PackageEntryId{scrins::kLetter, scrins::kNumber}, scan_screenshots);
    scanners.add(PackageEntryId{xtag::kLetter, xtag::kNumber}, scan_xtags);
    scanners.add(PackageEntryId{'N', 1}, scan_copy_record);
    scanners.add(PackageEntryId{'N', 2}, scan_delete_record);
    return scanners;
}

}  // namespace brindle
