/*
 * Converts between ReplaceStringEdit values and the fixed-size edits of the N5 record. Reading
 * takes exactly one edit's bytes, from the package or from a ByteReader, and edit_of splits them
 * at fixed offsets. Writing builds each edit on its own and appends it only when every field
 * fitted.
 */
#include "actions/replace_string_record.h"

#include <array>
#include <limits>

#include "actions/replace_string_fields.h"

namespace brindle {

namespace {

using replace_string_entry::kEnVarWidth;
using replace_string_entry::kTextWidth;

// Offsets are 0 search type, 4 replace type, 8 path, 1032 search text, 2056 replace text, 3080 the
// whole-line byte, and 3081 the 50-byte folder name, ending at 3131. Only the path and folder name
// must be valid UTF-8; the search and replace texts are taken as decoded.
Expected<ReplaceStringEdit> edit_of(std::span<const uint8_t> bytes) {
    ReplaceStringEdit edit;
    edit.SearchType = load_u32(bytes.data());
    edit.ReplaceType = load_u32(bytes.data() + 4);
    size_t at = 8;
    BRINDLE_TRY(edit.Path, record_path_field(bytes.subspan(at, kTextWidth), "N5 file path"));
    at += kTextWidth;
    BRINDLE_TRY(edit.Search, record_text_field(bytes.subspan(at, kTextWidth), "N5 search text"));
    at += kTextWidth;
    BRINDLE_TRY(edit.Replace, record_text_field(bytes.subspan(at, kTextWidth), "N5 replace text"));
    at += kTextWidth;
    // Any non-zero byte counts as whole line.
    edit.WholeLine = bytes[at] != 0;
    ++at;
    BRINDLE_TRY(edit.EnVar, record_path_field(bytes.subspan(at, kEnVarWidth), "N5 environment folder"));
    return edit;
}

}  // namespace

Status encode_replace_string_edit(ByteWriter& out, const ReplaceStringEdit& edit) {
    // A field that fails leaves out untouched, since the body is appended only after every field
    // is written.
    ByteWriter body;
    body.u32(edit.SearchType);
    body.u32(edit.ReplaceType);
    BRINDLE_CHECK(write_record_text_field(body, edit.Path, kTextWidth, "N5 file path"));
    BRINDLE_CHECK(write_record_text_field(body, edit.Search, kTextWidth, "N5 search text"));
    BRINDLE_CHECK(write_record_text_field(body, edit.Replace, kTextWidth, "N5 replace text"));
    body.u8(edit.WholeLine ? 1 : 0);
    BRINDLE_CHECK(write_record_text_field(body, edit.EnVar, kEnVarWidth, "N5 environment folder"));
    out.bytes(body.data());
    return {};
}

Expected<std::vector<uint8_t>> encode_replace_string_record(std::span<const ReplaceStringEdit> edits) {
    // The count is stored as a uint32, so more edits than that cannot be numbered.
    if (edits.size() > std::numeric_limits<uint32_t>::max()) return make_error("too many edits for one record");
    ByteWriter out;
    out.u32(static_cast<uint32_t>(edits.size()));
    for (const ReplaceStringEdit& edit : edits) BRINDLE_CHECK(encode_replace_string_edit(out, edit));
    return out.take();
}

Expected<ReplaceStringEdit> read_replace_string_edit(PackageReader& package) {
    std::array<uint8_t, replace_string_entry::kSize> bytes{};
    BRINDLE_CHECK(package.Read(bytes, "N5 edit"));
    return edit_of(bytes);
}

Expected<ReplaceStringEdit> decode_replace_string_edit(ByteReader& in) {
    BRINDLE_TRY(const auto bytes, in.bytes(replace_string_entry::kSize, "N5 edit"));
    return edit_of(bytes);
}

}  // namespace brindle
