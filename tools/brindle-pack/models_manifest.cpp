/*
 * Turns the manifest's models object into a ModelChoiceRecord, then into its header-entry bytes.
 * read_models walks the pages array, read_page reads each page's kind, caption and models array,
 * and read_model reads each model's id, PNG picture and ini fragment. Each object is opened with
 * its own path so that errors name it, and each one ends with its unknown-key check. A fragment is
 * either given whole through raw_fragment or built from names_fragment and sections_fragment, with
 * lines joined by CR LF. read_models adds up the encoded size as pages arrive and stops at the
 * installer's limit.
 */
#include "brindle-pack/models_manifest.h"

#include <limits>

#include "base/bytes.h"
#include "base/text.h"
#include "brindle-pack/screenshots_manifest.h"
#include "platform/file_util.h"
#include "presentation/model_choice_data.h"

namespace brindle::pack {

namespace {

// Goes before each added line, so a built fragment neither begins nor ends with a line break.
constexpr std::string_view kLineBreak = "\r\n";
constexpr uint64_t kMaxFragmentFileSize = uint64_t{1} << 20;

// A text that goes into an ini fragment line: one line, no NUL, no "]" or
// "=" where the line's structure would change.
Status check_line_text(ManifestObject& fields, std::string_view key, std::string_view text, bool isName) {
    // The explicit length 3 keeps the NUL in the set; the literal alone would end at it.
    if (text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
        return fields.field_error(key, "must be one line without NUL characters");
    }
    // Only names get this stricter check: values may be empty and may hold '=', '[' and ']'.
    if (isName && (text.empty() || text.find_first_of("=[]") != std::string_view::npos)) {
        return fields.field_error(key, "a key or section name must be non-empty and hold no '=', '[' or ']'");
    }
    return {};
}

Expected<const nlohmann::json*> object_field(ManifestObject& fields, std::string_view key) {
    const nlohmann::json* value = fields.get(key);
    // An absent field gives nullptr, which callers treat as not given.
    if (value != nullptr && !value->is_object()) {
        return fields.field_error(key, "expected an object, found " + json_type_text(*value));
    }
    return value;
}

// "[section]" and one "language = name" line per entry of `names`.
Expected<std::string> names_fragment(ManifestObject& fields, std::string_view key, const std::string& section,
                                     bool required) {
    BRINDLE_TRY(const nlohmann::json* names, object_field(fields, key));
    if (names == nullptr) {
        if (required) return fields.field_error(key, "missing (at least the English name: {\"en\": \"...\"})");
        // An optional names object that is absent still yields the section header alone, such as
        // "[3]".
        return "[" + section + "]";
    }
    if (required && !names->contains("en")) return fields.field_error(key, "needs the English name, \"en\"");
    std::string out = "[" + section + "]";
    // Lines follow the JSON library's key order, not the manifest's. nlohmann::json keeps object
    // keys sorted, so {"en":"Car","de":"Auto"} under section 400 gives "[400]", "de=Auto",
    // "en=Car".
    for (const auto& [language, name] : names->items()) {
        // Errors name the entry, such as names.de, whether the language or its text is at fault.
        const std::string field = std::string(key) + "." + language;
        if (!name.is_string()) return fields.field_error(field, "expected a string, found " + json_type_text(name));
        BRINDLE_CHECK(check_line_text(fields, field, language, true));
        BRINDLE_CHECK(check_line_text(fields, field, name.get<std::string>(), false));
        out += std::string(kLineBreak) + language + "=" + name.get<std::string>();
    }
    return out;
}

// The action sections: "N3": ["a.dff", "a.txd"] gives "[N3]", "0=a.dff",
// "1=a.txd"; an object gives its own keys.
Expected<std::string> sections_fragment(ManifestObject& fields) {
    BRINDLE_TRY(const nlohmann::json* sections, object_field(fields, "sections"));
    std::string out;
    if (sections == nullptr) return out;
    for (const auto& [name, lines] : sections->items()) {
        const std::string field = "sections." + name;
        BRINDLE_CHECK(check_line_text(fields, field, name, true));
        // Each section begins with a line break, so the result can be appended straight after the
        // names fragment.
        out += std::string(kLineBreak) + "[" + name + "]";
        if (lines.is_array()) {
            for (size_t i = 0; i < lines.size(); ++i) {
                if (!lines[i].is_string()) {
                    // The error names the section, not the position in its array.
                    return fields.field_error(field, "expected strings, found " + json_type_text(lines[i]));
                }
                BRINDLE_CHECK(check_line_text(fields, field, lines[i].get<std::string>(), false));
                out += std::string(kLineBreak) + std::to_string(i) + "=" + lines[i].get<std::string>();
            }
        } else if (lines.is_object()) {
            for (const auto& [key, value] : lines.items()) {
                if (!value.is_string()) {
                    return fields.field_error(field + "." + key, "expected a string, found " + json_type_text(value));
                }
                BRINDLE_CHECK(check_line_text(fields, field + "." + key, key, true));
                BRINDLE_CHECK(check_line_text(fields, field + "." + key, value.get<std::string>(), false));
                out += std::string(kLineBreak) + key + "=" + value.get<std::string>();
            }
        } else {
            return fields.field_error(field, "expected an array or an object, found " + json_type_text(lines));
        }
    }
    return out;
}

// The fragment given whole, as "text" or "text_file", instead of names and
// sections.
Expected<std::optional<std::string>> raw_fragment(ManifestObject& fields, const ManifestContext& context) {
    BRINDLE_TRY(const auto text, fields.text("text"));
    BRINDLE_TRY(const auto file, fields.text("text_file"));
    if (text && file) return fields.field_error("text_file", "give either text or text_file, not both");
    // An empty text still counts as a whole fragment, which rules out names and sections.
    std::optional<std::string> out = text;
    std::string_view key = "text";
    if (file) {
        key = "text_file";
        auto bytes = read_file(context.fs, context.resolve(*file), kMaxFragmentFileSize);
        if (!bytes) return fields.field_error(key, "\"" + *file + "\": " + bytes.error().message);
        out = std::string(bytes->begin(), bytes->end());
        // A leading byte-order mark is dropped before the UTF-8 check, as for description_file.
        if (out->starts_with("\xEF\xBB\xBF")) out->erase(0, 3);
    }
    if (out) {
        const auto* data = reinterpret_cast<const uint8_t*>(out->data());
        if (!model_choice::valid_utf8(std::span<const uint8_t>(data, out->size()))) {
            return fields.field_error(key, "is not UTF-8 text");
        }
        // Checked with has(), which marks nothing as known; mixing the two forms is refused here
        // rather than left to the unknown-key check.
        if (fields.has("names") || fields.has("sections")) {
            return fields.field_error(key, "give the fragment either whole or as names and sections, not both");
        }
    }
    return out;
}

Expected<ModelPicture> read_model(ManifestObject& item, const ManifestContext& context) {
    ModelPicture model;
    BRINDLE_TRY(const auto id, item.number("id", UINT32_MAX));
    if (!id) return item.field_error("id", "missing (the model's number)");
    model.model_id = *id;
    BRINDLE_TRY(const auto picture, item.text("picture"));
    if (!picture) return item.field_error("picture", "missing (a PNG file)");
    picture::Kind kind = picture::Kind::Other;
    auto bytes = read_picture_file(*picture, context, kind);
    if (!bytes) return item.field_error("picture", bytes.error().message);
    // Only PNG is accepted; any other kind that read_picture_file reports is named in the error.
    if (kind != picture::Kind::Png) {
        return item.field_error("picture", "\"" + *picture + "\" holds a " + std::string(picture_kind_name(kind)) +
                                               " picture; model pictures are PNG");
    }
    model.picture = std::move(*bytes);

    BRINDLE_TRY(const auto raw, raw_fragment(item, context));
    if (raw) {
        model.text = *raw;
    } else {
        // The section is the model's number, so id 400 gives "[400]"; names are required here and
        // must have an English entry.
        BRINDLE_TRY(const std::string names, names_fragment(item, "names", std::to_string(model.model_id), true));
        BRINDLE_TRY(const std::string sections, sections_fragment(item));
        // Sections may be absent, which leaves only the names section.
        model.text = names + sections;
    }
    BRINDLE_CHECK(item.check_no_unknown_keys());
    return model;
}

Expected<ModelPage> read_page(ManifestObject& item, size_t position, const ManifestContext& context) {
    ModelPage page;
    const nlohmann::json* kind = item.get("kind");
    if (kind != nullptr) {
        // Read as int64 so that both signs can be range-checked before narrowing to int16.
        if (!kind->is_number_integer() || kind->get<int64_t>() < std::numeric_limits<int16_t>::min() ||
            kind->get<int64_t>() > std::numeric_limits<int16_t>::max()) {
            return item.field_error("kind", "expected a whole number from -32768 to 32767 (1: the page of all models)");
        }
        page.kind = static_cast<int16_t>(kind->get<int64_t>());
    }
    BRINDLE_TRY(const auto number, item.number("number", UINT32_MAX));
    BRINDLE_TRY(const auto caption, item.text("caption"));
    if (caption) {
        if (item.has("names")) return item.field_error("caption", "give either caption or names, not both");
        // A caption is stored as given, without a section header; NUL is the only thing refused in
        // it.
        if (caption->find('\0') != std::string::npos) return item.field_error("caption", "contains a NUL character");
        page.caption = *caption;
    } else {
        // number is used only to name the section when names are used. Without it, pages count
        // from 1, so the page at position 0 gets "[1]".
        BRINDLE_TRY(page.caption,
                    names_fragment(item, "names", std::to_string(number.value_or(static_cast<uint32_t>(position + 1))),
                                   false));
    }
    const nlohmann::json* models = item.get("models");
    if (models == nullptr) return item.field_error("models", "missing");
    // An empty models array is accepted.
    if (!models->is_array()) return item.field_error("models", "expected an array, found " + json_type_text(*models));
    for (size_t i = 0; i < models->size(); ++i) {
        BRINDLE_TRY(ManifestObject model,
                    ManifestObject::open((*models)[i], item.path("models") + "[" + std::to_string(i) + "]"));
        BRINDLE_TRY(ModelPicture picture, read_model(model, context));
        page.pictures.push_back(std::move(picture));
    }
    BRINDLE_CHECK(item.check_no_unknown_keys());
    return page;
}

}  // namespace

Expected<ModelChoiceRecord> read_models(ManifestObject& fields, const ManifestContext& context) {
    ModelChoiceRecord record;
    BRINDLE_TRY(const auto marker, fields.number("marker", UINT32_MAX));
    record.marker = marker.value_or(model_choice::kChoiceMarker);
    const nlohmann::json* pages = fields.get("pages");
    if (pages == nullptr) return fields.field_error("pages", "missing");
    if (!pages->is_array()) return fields.field_error("pages", "expected an array, found " + json_type_text(*pages));
    // The page count must fit in 16 bits.
    if (pages->size() > std::numeric_limits<uint16_t>::max()) return fields.field_error("pages", "too many pages");
    // total adds up the encoded entry: a fixed head, then for each page a head plus its caption
    // bytes, and for each model a head plus its picture and fragment bytes.
    uint64_t total = model_choice::kEntryHeadSize;
    for (size_t p = 0; p < pages->size(); ++p) {
        BRINDLE_TRY(ManifestObject item,
                    ManifestObject::open((*pages)[p], fields.path("pages") + "[" + std::to_string(p) + "]"));
        BRINDLE_TRY(ModelPage page, read_page(item, p, context));
        total += model_choice::kPageHeadSize + page.caption.size();
        for (const ModelPicture& picture : page.pictures) {
            total += model_choice::kPictureHeadSize + picture.picture.size() + picture.text.size();
        }
        // Checked after each page, so no pictures of later pages are read once the limit is
        // passed; the error names pages as a whole.
        if (total > TQXReplaseModel::kMaxEntryBytes) {
            return fields.field_error("pages", "the models together exceed the installer's limit of " +
                                                   std::to_string(TQXReplaseModel::kMaxEntryBytes) + " bytes");
        }
        record.pages.push_back(std::move(page));
    }
    BRINDLE_CHECK(fields.check_no_unknown_keys());
    return record;
}

Expected<BodyWriterFn> build_models(ManifestObject& fields, const ManifestContext& context) {
    BRINDLE_TRY(const ModelChoiceRecord record, read_models(fields, context));
    ByteWriter body;
    // Encoding errors are reported against the models object itself.
    if (Status encoded = record.encode(body); !encoded) return fields.field_error("", encoded.error().message);
    return BodyWriterFn([bytes = body.take()](RecordBodyWriter& out) { return out.write(bytes); });
}

}  // namespace brindle::pack
