/*
 * Builds the bodies of the replace-string and settings records from their manifest arrays. Each
 * builder writes the element count as a u32, then validates one element at a time and encodes it
 * straight into the same ByteWriter. The first bad element stops the build with a path such as
 * edits[2]. Nothing is read from disk, and the finished bytes are fixed in the closure.
 */
#include "brindle-pack/text_edit_manifest.h"

#include <array>
#include <utility>
#include <vector>

#include "actions/replace_string_record.h"
#include "actions/settings_record.h"
#include "base/text.h"
#include "engine/package_path.h"

namespace brindle::pack {

namespace {

struct Named {
    std::string_view name;
    uint32_t value;
};

// Manifest names for the search types; named_value returns each enum's numeric value.
constexpr std::array kMatches{
    Named{"begins", static_cast<uint32_t>(TSearchType::BeginsWith)},
    Named{"equals", static_cast<uint32_t>(TSearchType::Equals)},
    Named{"contains", static_cast<uint32_t>(TSearchType::Contains)},
};

constexpr std::array kChanges{
    Named{"replace", static_cast<uint32_t>(TReplaseType::Replace)},
    Named{"insert before", static_cast<uint32_t>(TReplaseType::InsertBefore)},
    Named{"insert after", static_cast<uint32_t>(TReplaseType::InsertAfter)},
    Named{"delete", static_cast<uint32_t>(TReplaseType::Delete)},
};

// Shared by both builders for their top-level list: it must be present and a JSON array.
Expected<const nlohmann::json*> required_array(ManifestObject& fields, std::string_view key) {
    const nlohmann::json* value = fields.get(key);
    if (value == nullptr) return fields.field_error(key, "missing");
    if (!value->is_array()) return fields.field_error(key, "expected an array, found " + json_type_text(*value));
    return value;
}

Expected<std::string> required_text(ManifestObject& item, std::string_view key) {
    BRINDLE_TRY(const auto text, item.text(key));
    if (!text) return item.field_error(key, "missing");
    return *text;
}

// The path must pass confine_package_path, whose error message is put on the file field.
Expected<std::u16string> file_path(ManifestObject& item) {
    BRINDLE_TRY(const std::string text, required_text(item, "file"));
    auto confined = confine_package_path(utf8_to_utf16(text));
    if (!confined) return item.field_error("file", confined.error().message);
    return std::move(*confined);
}

// Looks up a text key among the names: absent gives fallback, and a match gives its value.
// Otherwise the error lists every name, so match "ends" gives "ends" is none of "begins",
// "equals", "contains".
template <size_t N>
Expected<uint32_t> named_value(ManifestObject& item, std::string_view key, const std::array<Named, N>& names,
                               uint32_t fallback) {
    BRINDLE_TRY(const auto text, item.text(key));
    if (!text) return fallback;
    std::string known;
    for (const Named& name : names) {
        if (*text == name.name) return name.value;
        known += (known.empty() ? "\"" : ", \"") + std::string(name.name) + "\"";
    }
    return item.field_error(key, "\"" + *text + "\" is none of " + known);
}

// A missing flag takes the fallback; any non-boolean, even 0 or 1, is refused.
Expected<bool> flag(ManifestObject& item, std::string_view key, bool fallback) {
    const nlohmann::json* value = item.get(key);
    if (value == nullptr) return fallback;
    if (!value->is_boolean()) return item.field_error(key, "expected true or false, found " + json_type_text(*value));
    return value->get<bool>();
}

BodyWriterFn fixed_body(std::vector<uint8_t> bytes) {
    return BodyWriterFn([bytes = std::move(bytes)](RecordBodyWriter& out) { return out.write(bytes); });
}

}  // namespace

Expected<BodyWriterFn> build_replace_string_record(ManifestObject& fields, const ManifestContext& context) {
    (void)context;
    BRINDLE_TRY(const nlohmann::json* edits, required_array(fields, "edits"));
    const nlohmann::json& list = *edits;
    ByteWriter out;
    // The count is written before the loop. It still matches the encoded elements, because any
    // failing element aborts the whole build.
    out.u32(static_cast<uint32_t>(list.size()));
    for (size_t i = 0; i < list.size(); ++i) {
        BRINDLE_TRY(ManifestObject item, ManifestObject::open(list[i], fields.path("edits") + "[" + std::to_string(i) + "]"));
        ReplaceStringEdit edit;
        BRINDLE_TRY(edit.Path, file_path(item));
        BRINDLE_TRY(const std::string search, required_text(item, "search"));
        edit.Search = utf8_to_utf16(search);
        if (edit.Search.empty()) return item.field_error("search", "an empty search text would match every line");
        // Omitted match and action fall back to the raw value 0.
        BRINDLE_TRY(edit.SearchType, named_value(item, "match", kMatches, 0));
        BRINDLE_TRY(edit.ReplaceType, named_value(item, "action", kChanges, 0));
        BRINDLE_TRY(const auto replace, item.text("replace"));
        // Only action delete may omit replace. A delete that does give replace still stores that
        // text.
        if (!replace && edit.ReplaceType != static_cast<uint32_t>(TReplaseType::Delete)) {
            return item.field_error("replace", "missing (only \"delete\" goes without it)");
        }
        edit.Replace = utf8_to_utf16(replace.value_or(""));
        // whole_line defaults to true and environment to empty text.
        BRINDLE_TRY(edit.WholeLine, flag(item, "whole_line", true));
        BRINDLE_TRY(const auto environment, item.text("environment"));
        edit.EnVar = utf8_to_utf16(environment.value_or(""));
        BRINDLE_CHECK(item.check_no_unknown_keys());
        // Encoding can still refuse an edit, for example text too wide for its field. The message
        // is then prefixed with the element's path.
        if (Status encoded = encode_replace_string_edit(out, edit); !encoded) {
            return make_error(item.where() + ": " + encoded.error().message);
        }
    }
    BRINDLE_CHECK(fields.check_no_unknown_keys());
    return fixed_body(out.take());
}

Expected<BodyWriterFn> build_settings_record(ManifestObject& fields, const ManifestContext& context) {
    (void)context;
    BRINDLE_TRY(const nlohmann::json* settings, required_array(fields, "settings"));
    const nlohmann::json& list = *settings;
    ByteWriter out;
    out.u32(static_cast<uint32_t>(list.size()));
    for (size_t i = 0; i < list.size(); ++i) {
        BRINDLE_TRY(ManifestObject item,
                    ManifestObject::open(list[i], fields.path("settings") + "[" + std::to_string(i) + "]"));
        SettingsEntry entry;
        BRINDLE_TRY(entry.Path, file_path(item));
        BRINDLE_TRY(const std::string key, required_text(item, "key"));
        entry.Key = utf8_to_utf16(key);
        // A key of only whitespace is refused, since trim leaves it empty; the value may be empty.
        if (trim(entry.Key).empty()) return item.field_error("key", "an empty key changes nothing");
        BRINDLE_TRY(const std::string value, required_text(item, "value"));
        entry.Value = utf8_to_utf16(value);
        // index is limited to 255 so the uint8_t cast keeps it; an absent index means 0.
        BRINDLE_TRY(const auto index, item.number("index", 255));
        entry.Index = static_cast<uint8_t>(index.value_or(0));
        BRINDLE_CHECK(item.check_no_unknown_keys());
        if (Status encoded = encode_settings_entry(out, entry); !encoded) {
            return make_error(item.where() + ": " + encoded.error().message);
        }
    }
    BRINDLE_CHECK(fields.check_no_unknown_keys());
    return fixed_body(out.take());
}

}  // namespace brindle::pack
