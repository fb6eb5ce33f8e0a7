/*
 * Converts between ModDescriptionRecord and its byte form, which is a fixed 3090-byte block
 * followed by the description. encode validates every text field and the description size before
 * writing anything, then writes the fields in block order, with asserts tying each offset to the
 * layout constants. decode keeps the whole block, reads the numbers from fixed offsets and each
 * text up to its NUL, and only then takes the description after comparing its length with what the
 * reader has left. check_text_field is the shared rule for what fits a fixed text field, and code
 * that patches a field directly uses it too.
 */
#include "presentation/mod_description_record.h"

#include <algorithm>
#include <cassert>
#include <limits>

namespace brindle {

namespace mod_description {

Status check_text_field(std::string_view text, std::string_view field) {
    // The limit counts UTF-8 bytes, not characters: 1023 bytes leaves room for the NUL.
    if (text.size() > kMaxTextBytes) {
        return make_error(std::string(field) + ": text of " + std::to_string(text.size()) +
                          " bytes does not fit its field (" + std::to_string(kMaxTextBytes) + " bytes of UTF-8 at most)");
    }
    if (text.find('\0') != std::string_view::npos) {
        return make_error(std::string(field) + ": text contains a NUL character, which would end it early");
    }
    return {};
}

}  // namespace mod_description

namespace {

using namespace mod_description;

// The text up to the field's NUL; a field without one has no defined end.
Expected<std::string> text_field(std::span<const uint8_t> block, size_t offset, std::string_view field) {
    // The subspan stays inside the block, because the last text field ends at 2062 + 1024 = 3086.
    const auto bytes = block.subspan(offset, kTextFieldSize);
    const auto nul = std::find(bytes.begin(), bytes.end(), uint8_t{0});
    // A field whose 1024 bytes hold no NUL is refused rather than read as 1024 characters.
    if (nul == bytes.end()) {
        return make_error(std::string(field) + ": no NUL inside its " + std::to_string(kTextFieldSize) +
                          "-byte field");
    }
    return std::string(bytes.begin(), nul);
}

}  // namespace

Status ModDescriptionRecord::encode(ByteWriter& out) const {
    // Everything is checked before the first byte goes out, so a refused
    // record leaves the writer as it was.
    BRINDLE_CHECK(check_text_field(default_path, kDefaultPathField));
    BRINDLE_CHECK(check_text_field(mod_name, kModNameField));
    BRINDLE_CHECK(check_text_field(uninstall_path, kUninstallPathField));
    // The description length is stored in a u32, so anything above its maximum is refused here,
    // before any byte is written.
    if (description.size() > std::numeric_limits<uint32_t>::max()) {
        return make_error("description: " + std::to_string(description.size()) +
                          " bytes are more than its 32-bit length can hold");
    }

    // start is used only by the asserts, so it goes unused in builds without them.
    [[maybe_unused]] const size_t start = out.size();
    out.u8(mode);
    out.u32(type);
    out.u32(mod_id);
    out.u32(game_id);
    assert(out.size() - start == kDefaultPathOffset);
    BRINDLE_CHECK(out.fixed_text(default_path, kTextFieldSize, kDefaultPathField));
    out.u8(publish);
    assert(out.size() - start == kModNameOffset);
    BRINDLE_CHECK(out.fixed_text(mod_name, kTextFieldSize, kModNameField));
    BRINDLE_CHECK(out.fixed_text(uninstall_path, kTextFieldSize, kUninstallPathField));
    out.u32(static_cast<uint32_t>(description.size()));
    // The fixed block ends exactly where the description begins.
    assert(out.size() - start == kBlockSize);
    out.bytes(description);
    return {};
}

Expected<ModDescriptionRecord::Decoded> ModDescriptionRecord::decode(ByteReader& in) {
    // A reader with fewer than 3090 bytes left fails here.
    BRINDLE_TRY(const auto raw, in.bytes(kBlockSize, "mod description block"));
    Decoded out;
    std::copy(raw.begin(), raw.end(), out.block.begin());
    const std::span<const uint8_t> block = out.block;

    ModDescriptionRecord& r = out.record;
    // The mode byte is kept as read, including values other than 1 and 2.
    r.mode = block[kModeOffset];
    r.type = load_u32(&block[kTypeOffset]);
    r.mod_id = load_u32(&block[kModIdOffset]);
    r.game_id = load_u32(&block[kGameIdOffset]);
    BRINDLE_TRY(r.default_path, text_field(block, kDefaultPathOffset, kDefaultPathField));
    r.publish = block[kPublishOffset];
    BRINDLE_TRY(r.mod_name, text_field(block, kModNameOffset, kModNameField));
    BRINDLE_TRY(r.uninstall_path, text_field(block, kUninstallPathOffset, kUninstallPathField));

    // Compared with what is left, never added to a position: a hostile
    // length cannot wrap around.
    const uint64_t length = load_u32(&block[kDescriptionLengthOffset]);
    // For example, a length of 10 with 4 bytes left is refused here.
    if (length > in.remaining()) {
        return make_error("description length " + std::to_string(length) + " runs past the end of the entry (" +
                          std::to_string(in.remaining()) + " bytes left)");
    }
    BRINDLE_TRY(const auto description, in.bytes(length, "description"));
    // A length of zero gives an empty description.
    r.description.assign(description.begin(), description.end());
    return out;
}

}  // namespace brindle
