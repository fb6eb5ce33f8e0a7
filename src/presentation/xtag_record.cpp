/*
 * Converts between the V3 entry's bytes and an XTagRecord: decode checks each count and length
 * against the bytes left before it reserves or copies anything, and encode checks every size
 * before it writes anything.
 */
#include "presentation/xtag_record.h"

#include <algorithm>
#include <limits>

namespace brindle {

namespace xtag {

// With no NUL the whole value is the text; an empty value gives "".
std::string value_text(std::span<const uint8_t> value) {
    const auto nul = std::find(value.begin(), value.end(), uint8_t{0});
    return std::string(value.begin(), nul);
}

}  // namespace xtag

// All checks come before the first write, so on an error out is left untouched.
Status XTagRecord::encode(ByteWriter& out) const {
    if (tags.size() > std::numeric_limits<uint32_t>::max()) {
        return make_error("X-tag count: " + std::to_string(tags.size()) + " tags do not fit a 32-bit count");
    }
    for (const XTag& t : tags) {
        if (t.value.size() > std::numeric_limits<uint32_t>::max()) {
            return make_error("X-tag " + std::to_string(t.tag) + " value: " + std::to_string(t.value.size()) +
                              " bytes are more than its 32-bit length can hold");
        }
    }
    out.u32(static_cast<uint32_t>(tags.size()));
    for (const XTag& t : tags) {
        out.u32(t.tag);
        out.u32(t.id);
        out.u32(static_cast<uint32_t>(t.value.size()));
        out.bytes(t.value);
    }
    return {};
}

Expected<XTagRecord> XTagRecord::decode(ByteReader& in) {
    BRINDLE_TRY(const uint32_t count, in.u32("X-tag count"));
    // Every tag needs at least its head: a count the bytes left cannot hold
    // is refused before anything is reserved for it.
    if (uint64_t{count} * xtag::kHeadSize > in.remaining()) {
        return make_error("X-tag count " + std::to_string(count) + " needs at least " +
                          std::to_string(uint64_t{count} * xtag::kHeadSize) + " bytes, " +
                          std::to_string(in.remaining()) + " are left");
    }
    XTagRecord record;
    record.tags.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        XTag t;
        BRINDLE_TRY(t.tag, in.u32("X-tag number"));
        BRINDLE_TRY(t.id, in.u32("X-tag id"));
        BRINDLE_TRY(const uint32_t length, in.u32("X-tag value length"));
        // Checked before the bytes are read, so the error names the tag and the bytes still left.
        if (length > in.remaining()) {
            return make_error("X-tag " + std::to_string(t.tag) + " value length " + std::to_string(length) +
                              " runs past the end of the entry (" + std::to_string(in.remaining()) + " bytes left)");
        }
        BRINDLE_TRY(const auto value, in.bytes(length, "X-tag value"));
        t.value.assign(value.begin(), value.end());
        record.tags.push_back(std::move(t));
    }
    // Bytes after the last tag are left unread in `in`.
    return record;
}

}  // namespace brindle
