/*
 * Turns manifest text into a PackPlan: header entries first, then install records. The text is
 * parsed with duplicate keys refused, and the root is opened as a ManifestObject with the empty
 * path. Each header entry kind is looked up in turn, then the records array is read, and the
 * unknown-key check on the root runs last. Any entry or record may give its body raw, as raw_hex
 * or raw_file, and a raw body is used ahead of any builder for its kind.
 */
#include "brindle-pack/pack_manifest.h"

#include <optional>
#include <set>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "brindle-pack/manifest_entry_kinds.h"
#include "brindle-pack/manifest_object.h"
#include "brindle-pack/raw_body.h"

namespace brindle::pack {

namespace {

using nlohmann::json;

// The JSON library keeps the last of two equal keys without a word; in a
// manifest the first one is then silently ignored, so this is refused.
Expected<json> parse_json(std::string_view text) {
    std::vector<std::set<std::string>> keys;
    std::optional<std::string> duplicate;
    // Keeps one key set per open object, innermost last, so {"a":1,"b":{"a":2}} passes while
    // {"a":1,"a":2} is refused; only the first duplicate is kept for the message.
    const json::parser_callback_t note_keys = [&](int, json::parse_event_t event, json& parsed) {
        if (event == json::parse_event_t::object_start) {
            keys.emplace_back();
        } else if (event == json::parse_event_t::object_end) {
            keys.pop_back();
        } else if (event == json::parse_event_t::key && !keys.empty()) {
            const auto& key = parsed.get_ref<const std::string&>();
            if (!keys.back().insert(key).second && !duplicate) duplicate = key;
        }
        // Returning true keeps every parsed value.
        return true;
    };
    json value;
    // The library reports malformed text by exception; it goes no further.
    try {
        value = json::parse(text, note_keys);
    } catch (const json::exception& e) {
        std::string what = e.what();
        // Drop the library's "[json.exception.parse_error.101] " tag.
        if (const size_t tag_end = what.find("] "); what.starts_with("[json.") && tag_end != std::string::npos) {
            what.erase(0, tag_end + 2);
        }
        return make_error("manifest is not valid JSON: " + what);
    }
    // Checked after parsing, so malformed text is reported before any duplicate.
    if (duplicate) return make_error("manifest: the field \"" + *duplicate + "\" appears twice in one object");
    return value;
}

Status add_header_entries(ManifestObject& manifest, const ManifestContext& context, PackPlan& plan) {
    // Entries are added in the order header_entry_kinds() lists them, not in the manifest's order;
    // get() marks each key as known.
    for (const HeaderEntryKind& kind : header_entry_kinds()) {
        const json* value = manifest.get(kind.key);
        if (!value) {
            if (kind.required) return manifest.field_error(kind.key, "missing");
            continue;
        }
        BRINDLE_TRY(ManifestObject fields, ManifestObject::open(*value, manifest.path(kind.key)));
        BodyWriterFn body;
        // A raw body takes precedence even for kinds that have a builder.
        if (has_raw_body(fields)) {
            BRINDLE_TRY(body, build_raw_body(fields, context));
        } else if (kind.build) {
            BRINDLE_TRY(body, kind.build(fields, context));
        } else {
            return manifest.field_error(kind.key, "has no manifest syntax yet; give its body as raw_hex or raw_file");
        }
        plan.header.push_back({kind.id, std::move(body)});
    }
    return {};
}

Expected<PackageEntry> record_entry(const json& value, std::string where, const ManifestContext& context) {
    BRINDLE_TRY(ManifestObject fields, ManifestObject::open(value, std::move(where)));
    BRINDLE_TRY(const auto id_text, fields.text("id"));
    if (!id_text) return fields.field_error("id", "missing");
    const std::optional<PackageEntryId> id = parse_record_id(*id_text);
    if (!id) {
        return fields.field_error("id", "\"" + *id_text + "\" is not an install record identifier (N and a number, " +
                                            "such as \"N5\")");
    }
    // The raw body is checked before the kind lookup, so it also serves identifiers that no
    // install action has.
    if (has_raw_body(fields)) {
        BRINDLE_TRY(BodyWriterFn body, build_raw_body(fields, context));
        return PackageEntry{*id, std::move(body)};
    }
    const RecordKind* kind = find_record_kind(id->number);
    if (!kind) return fields.field_error("id", "no install action has the identifier " + *id_text);
    if (!kind->build) {
        return fields.field_error("", *id_text + " (" + std::string(kind->name) +
                                          ") records have no manifest syntax yet; give the body as raw_hex or raw_file");
    }
    BRINDLE_TRY(BodyWriterFn body, kind->build(fields, context));
    return PackageEntry{*id, std::move(body)};
}

Status add_records(ManifestObject& manifest, const ManifestContext& context, PackPlan& plan) {
    const json* records = manifest.get("records");
    // Without records, the package has header entries only.
    if (!records) return {};
    if (!records->is_array()) {
        return manifest.field_error("records", "expected an array, found " + json_type_text(*records));
    }
    plan.records.reserve(records->size());
    for (size_t i = 0; i < records->size(); ++i) {
        BRINDLE_TRY(PackageEntry entry,
                    record_entry((*records)[i], manifest.path("records") + "[" + std::to_string(i) + "]", context));
        plan.records.push_back(std::move(entry));
    }
    return {};
}

}  // namespace

std::optional<PackageEntryId> parse_record_id(std::string_view text) {
    // Needs the record letter and at least one digit, so the letter alone fails.
    if (text.size() < 2 || text[0] != kRecordLetter) return std::nullopt;
    const std::string_view digits = text.substr(1);
    // Leading zeros are refused, so "N05" fails while "N0" is accepted.
    if (digits.size() > 1 && digits[0] == '0') return std::nullopt;
    uint64_t number = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + static_cast<uint64_t>(c - '0');
        // Checked after every digit, so the running value never goes past 10 × UINT32_MAX + 9 and
        // always fits uint64_t; "N4294967296" fails.
        if (number > UINT32_MAX) return std::nullopt;
    }
    return PackageEntryId{kRecordLetter, static_cast<uint32_t>(number)};
}

Expected<PackPlan> parse_manifest(std::string_view json_text, const ManifestContext& context) {
    BRINDLE_TRY(const json document, parse_json(json_text));
    BRINDLE_TRY(ManifestObject manifest, ManifestObject::open(document, ""));
    PackPlan plan;
    BRINDLE_CHECK(add_header_entries(manifest, context, plan));
    BRINDLE_CHECK(add_records(manifest, context, plan));
    // Runs last, after the steps above have asked for every top-level key they use.
    BRINDLE_CHECK(manifest.check_no_unknown_keys());
    return plan;
}

}  // namespace brindle::pack
