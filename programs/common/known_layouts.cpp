#include "common/known_layouts.h"

#include <array>

#include "base/bytes.h"
#include "engine/package_reader.h"
#include "presentation/mod_description_record.h"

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

BodyScanners known_body_scanners() {
    BodyScanners scanners;
    scanners.add(PackageEntryId{mod_description::kLetter, mod_description::kNumber}, scan_mod_description);
    return scanners;
}

}  // namespace brindle
