/*
 * Turns the manifest's description object into a ModDescriptionRecord, then into the bytes of its
 * header entry. read_mod_description reads each field through the ManifestObject, which marks the
 * field as known. It checks mode, name, ids, publish flag and paths, and takes the description
 * inline or from a file with its line breaks made CR LF. The unknown-key check runs last, once
 * every field has been asked for. build_mod_description encodes the record once and returns a
 * writer that replays those bytes.
 */
#include "brindle-pack/mod_description_manifest.h"

#include <utility>

#include "base/bytes.h"
#include "base/text.h"
#include "platform/file_util.h"

namespace brindle::pack {

namespace {

namespace md = mod_description;

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Counts text as UTF-8 when converting it to UTF-16 and back gives the same bytes; any change in
// the round trip means it was not valid.
bool is_utf8(std::string_view text) { return utf16_to_utf8(utf8_to_utf16(text)) == text; }

// The installer shows the description with CR LF line breaks; texts
// written on other systems, and JSON strings, mostly have bare LF.
std::string with_crlf_line_breaks(std::string_view text) {
    std::string out;
    // Reserves one extra byte per 16 for inserted CRs; more line breaks than that only make the
    // string grow.
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        // A LF gets a CR only when none comes before it, so existing CR LF pairs stay single:
        // "a\nb\r\nc" becomes "a\r\nb\r\nc". A lone CR is kept as it is.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

Expected<std::string> fixed_text(ManifestObject& fields, std::string_view key, bool required) {
    BRINDLE_TRY(const auto text, fields.text(key));
    // An empty string counts as absent, so a required field cannot be given as "".
    if (!text || text->empty()) {
        if (required) return fields.field_error(key, "missing; it must not be empty");
        return std::string();
    }
    BRINDLE_CHECK(md::check_text_field(*text, fields.path(key)));
    return *text;
}

Expected<uint8_t> publish_flag(ManifestObject& fields) {
    const nlohmann::json* value = fields.get("publish");
    if (!value) return uint8_t{0};
    if (value->is_boolean()) return static_cast<uint8_t>(value->get<bool>() ? 1 : 0);
    // Negative and fractional numbers fail is_number_unsigned, so -1 and 1.5 are refused just as
    // 300 is.
    if (!value->is_number_unsigned() || value->get<uint64_t>() > 255) {
        return fields.field_error("publish", "expected true, false or a whole number from 0 to 255, found " +
                                                 json_type_text(*value));
    }
    return static_cast<uint8_t>(value->get<uint64_t>());
}

Expected<std::string> description_text(ManifestObject& fields, const ManifestContext& context) {
    BRINDLE_TRY(const auto inline_text, fields.text("description"));
    BRINDLE_TRY(const auto file, fields.text("description_file"));
    if (inline_text && file) {
        return fields.field_error("description_file", "give either description or description_file, not both");
    }
    // With neither field given, the text stays empty and an empty description is stored.
    std::string text;
    std::string_view key = "description";
    if (inline_text) {
        text = *inline_text;
    } else if (file) {
        key = "description_file";
        auto bytes = read_file(context.fs, context.resolve(*file), kMaxDescriptionFileSize);
        if (!bytes) return fields.field_error(key, bytes.error().message);
        text.assign(bytes->begin(), bytes->end());
        // The byte-order mark is dropped before the UTF-8 check and before line breaks are
        // converted.
        if (text.starts_with(kUtf8Bom)) text.erase(0, kUtf8Bom.size());
        if (!is_utf8(text)) return fields.field_error(key, "\"" + *file + "\" is not UTF-8 text");
    }
    // The installer shows and stores the description only up to a NUL.
    if (text.find('\0') != std::string::npos) {
        return fields.field_error(key, "contains a NUL character, which would end the description early");
    }
    return with_crlf_line_breaks(text);
}

}  // namespace

Expected<ModDescriptionRecord> read_mod_description(ManifestObject& fields, const ManifestContext& context) {
    ModDescriptionRecord record;
    BRINDLE_TRY(const auto mode, fields.number("mode", 255));
    if (mode) {
        // number() already refuses a mode above 255; of the rest, only the two named modes pass.
        if (*mode != md::kModeInstaller && *mode != md::kModeUninstaller) {
            return fields.field_error("mode", "expected 1 (installer) or 2 (uninstaller), found " +
                                                  std::to_string(*mode));
        }
        record.mode = static_cast<uint8_t>(*mode);
    }
    BRINDLE_TRY(record.mod_name, fixed_text(fields, "name", true));
    BRINDLE_TRY(const auto type, fields.number("type", UINT32_MAX));
    BRINDLE_TRY(const auto mod_id, fields.number("mod_id", UINT32_MAX));
    BRINDLE_TRY(const auto game_id, fields.number("game_id", UINT32_MAX));
    // type and mod_id fall back to 0, but game_id has no default.
    if (!game_id) return fields.field_error("game_id", "missing (2 for GTA San Andreas)");
    record.type = type.value_or(0);
    record.mod_id = mod_id.value_or(0);
    record.game_id = *game_id;
    BRINDLE_TRY(record.publish, publish_flag(fields));

    BRINDLE_TRY(record.default_path, fixed_text(fields, "default_path", false));
    // The installer puts the system drive in front of it.
    if (!record.default_path.empty() && record.default_path[0] != '\\' && record.default_path[0] != '/') {
        return fields.field_error("default_path",
                                  "must begin with a backslash: it is a path from the root of the system drive");
    }
    BRINDLE_TRY(record.uninstall_path, fixed_text(fields, "uninstall_path", false));

    BRINDLE_TRY(const std::string description, description_text(fields, context));
    record.description.assign(description.begin(), description.end());
    // Runs last because only keys that the reads above asked for count as known; run earlier, it
    // would refuse valid fields.
    BRINDLE_CHECK(fields.check_no_unknown_keys());
    return record;
}

Expected<BodyWriterFn> build_mod_description(ManifestObject& fields, const ManifestContext& context) {
    BRINDLE_TRY(const ModDescriptionRecord record, read_mod_description(fields, context));
    ByteWriter body;
    // An encoding failure is reported against the description object's own path.
    if (Status encoded = record.encode(body); !encoded) return fields.field_error("", encoded.error().message);
    // The encoded bytes move into the writer, which writes the same bytes each time it is called.
    return BodyWriterFn([bytes = body.take()](RecordBodyWriter& out) { return out.write(bytes); });
}

}  // namespace brindle::pack
