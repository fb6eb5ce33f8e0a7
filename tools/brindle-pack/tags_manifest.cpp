/*
 * Reads the tags object into an XTag record and encodes it as a header entry body. The five named
 * keys come first, in kNamedTags order and only when given, each with an id only where it has an
 * id key. Every element of extra then becomes a tag exactly as written. make_tag copies a value's
 * bytes without adding a NUL.
 */
#include "brindle-pack/tags_manifest.h"

#include <array>

#include "base/bytes.h"

namespace brindle::pack {

namespace {

struct NamedTag {
    std::string_view key;
    std::string_view id_key;  // empty: the tag takes no id
    uint32_t tag;
};

// Written in this order, before the "extra" tags.
constexpr std::array<NamedTag, 5> kNamedTags = {{
    {"author_site", "", xtag::kAutorWeb},
    {"author_mail", "", xtag::kAutorMail},
    {"author", "", xtag::kAutorName},
    {"uploader", "uploader_id", xtag::kUploaderName},
    {"model", "model_id", xtag::kReplacedModel},
}};

// The installer keeps a value up to a NUL inside it.
Status check_value(ManifestObject& fields, std::string_view key, const std::string& value) {
    if (value.find('\0') != std::string::npos) {
        return fields.field_error(key, "contains a NUL character, which would end the value early");
    }
    return {};
}

XTag make_tag(uint32_t number, uint32_t id, const std::string& value) {
    return XTag{number, id, std::vector<uint8_t>(value.begin(), value.end())};
}

}  // namespace

Expected<XTagRecord> read_tags(ManifestObject& fields) {
    XTagRecord record;
    for (const NamedTag& named : kNamedTags) {
        BRINDLE_TRY(const auto value, fields.text(named.key));
        std::optional<uint32_t> id;
        if (!named.id_key.empty()) {
            // An id key without its value is an error. A value without its id gets id 0, so model
            // alone gives its tag id 0.
            BRINDLE_TRY(id, fields.number(named.id_key, UINT32_MAX));
            if (id && !value) return fields.field_error(named.id_key, "given without " + std::string(named.key));
        }
        if (!value) continue;
        BRINDLE_CHECK(check_value(fields, named.key, *value));
        record.tags.push_back(make_tag(named.tag, id.value_or(0), *value));
    }
    // extra is optional. Nothing here refuses a tag number that a named key also uses, or one that
    // repeats.
    if (const nlohmann::json* extra = fields.get("extra")) {
        if (!extra->is_array())
            return fields.field_error("extra", "expected an array, found " + json_type_text(*extra));
        for (size_t i = 0; i < extra->size(); ++i) {
            BRINDLE_TRY(ManifestObject item,
                        ManifestObject::open((*extra)[i], fields.path("extra") + "[" + std::to_string(i) + "]"));
            BRINDLE_TRY(const auto tag, item.number("tag", UINT32_MAX));
            if (!tag) return item.field_error("tag", "missing");
            BRINDLE_TRY(const auto id, item.number("id", UINT32_MAX));
            BRINDLE_TRY(const auto value, item.text("value"));
            // An absent value becomes empty text, checked and stored like any other.
            BRINDLE_CHECK(check_value(item, "value", value.value_or("")));
            BRINDLE_CHECK(item.check_no_unknown_keys());
            record.tags.push_back(make_tag(*tag, id.value_or(0), value.value_or("")));
        }
    }
    // Unknown keys are checked only after every named key and extra have been read, so the keys
    // read above count as known.
    BRINDLE_CHECK(fields.check_no_unknown_keys());
    return record;
}

Expected<BodyWriterFn> build_tags(ManifestObject& fields, const ManifestContext&) {
    BRINDLE_TRY(const XTagRecord record, read_tags(fields));
    ByteWriter body;
    // Encoding errors are reported with an empty field name.
    if (Status encoded = record.encode(body); !encoded) return fields.field_error("", encoded.error().message);
    return BodyWriterFn([bytes = body.take()](RecordBodyWriter& out) { return out.write(bytes); });
}

}  // namespace brindle::pack
