/*
 * Writes and reads the screenshot record as a 32-bit count, then for each picture a format byte, a
 * 32-bit size and its bytes. encode checks every count and size against 32 bits before writing
 * anything, so an error leaves nothing written by it. decode checks each count and size against
 * the bytes left before reserving or copying.
 */
#include "presentation/screenshot_record.h"

#include <limits>
#include <string>

namespace brindle {

Status ScrinRecord::encode(ByteWriter& out) const {
    // A count above the 32-bit limit is refused rather than written truncated.
    if (pictures.size() > std::numeric_limits<uint32_t>::max()) {
        return make_error("picture count: " + std::to_string(pictures.size()) + " pictures do not fit a 32-bit count");
    }
    for (size_t i = 0; i < pictures.size(); ++i) {
        if (pictures[i].data.size() > std::numeric_limits<uint32_t>::max()) {
            return make_error("picture " + std::to_string(i) + " size: " + std::to_string(pictures[i].data.size()) +
                              " bytes are more than its 32-bit size can hold");
        }
    }
    // Written only after every size has passed, so the casts below never cut a value.
    out.u32(static_cast<uint32_t>(pictures.size()));
    for (const ScrinEntry& p : pictures) {
        out.u8(p.format);
        out.u32(static_cast<uint32_t>(p.data.size()));
        out.bytes(p.data);
    }
    return {};
}

Expected<ScrinRecord> ScrinRecord::decode(ByteReader& in) {
    BRINDLE_TRY(const uint32_t count, in.u32("picture count"));
    // Computed in 64 bits so a large count cannot wrap; each picture needs at least a head, so a
    // count of 1000 with 10 bytes left is refused before reserve.
    if (uint64_t{count} * scrins::kHeadSize > in.remaining()) {
        return make_error("picture count " + std::to_string(count) + " needs at least " +
                          std::to_string(uint64_t{count} * scrins::kHeadSize) + " bytes, " +
                          std::to_string(in.remaining()) + " are left");
    }
    ScrinRecord record;
    record.pictures.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        ScrinEntry p;
        BRINDLE_TRY(p.format, in.u8("picture format"));
        BRINDLE_TRY(const uint32_t size, in.u32("picture size"));
        // A size larger than the bytes left is refused here with the picture's index.
        if (size > in.remaining()) {
            return make_error("picture " + std::to_string(i) + " size " + std::to_string(size) +
                              " runs past the end of the entry (" + std::to_string(in.remaining()) + " bytes left)");
        }
        BRINDLE_TRY(const auto data, in.bytes(size, "picture data"));
        // The record owns a copy of the bytes, independent of the reader's buffer.
        p.data.assign(data.begin(), data.end());
        record.pictures.push_back(std::move(p));
    }
    return record;
}

}  // namespace brindle
