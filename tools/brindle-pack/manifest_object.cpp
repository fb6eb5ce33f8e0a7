/*
 * Reads typed fields from one JSON object of the manifest and remembers every key asked for, so
 * check_no_unknown_keys can refuse the rest. open wraps an object with its dotted location, path
 * builds field locations from it, and errors go through field_error as "location: problem". The
 * typed readers give an empty optional for an absent key and an error for a wrong type, and each
 * one marks the key as known even when it is absent.
 */
#include "brindle-pack/manifest_object.h"

namespace brindle::pack {

std::string json_type_text(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::object: return "an object";
        case nlohmann::json::value_t::array: return "an array";
        case nlohmann::json::value_t::string: return "a string";
        case nlohmann::json::value_t::boolean: return "true or false";
        case nlohmann::json::value_t::null: return "null";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float:
            // Numbers are shown as written, so the message reports the value that was found.
            return "the number " + value.dump();
        default: return "a value of another kind";
    }
}

// The object is held by pointer, so the JSON must outlive the ManifestObject. An empty location
// reads "manifest" in the error.
Expected<ManifestObject> ManifestObject::open(const nlohmann::json& value, std::string where) {
    if (!value.is_object()) {
        return make_error((where.empty() ? std::string("manifest") : where) + ": expected an object, found " +
                          json_type_text(value));
    }
    return ManifestObject(value, std::move(where));
}

// Location "records[1]" and key "id" give "records[1].id"; at the top level the key stands alone,
// and an empty key gives the object's own location.
std::string ManifestObject::path(std::string_view key) const {
    if (where_.empty()) return std::string(key);
    if (key.empty()) return where_;
    return where_ + "." + std::string(key);
}

// Unlike get, this does not mark the key as known.
bool ManifestObject::has(std::string_view key) const { return value_->find(key) != value_->end(); }

const nlohmann::json* ManifestObject::get(std::string_view key) {
    known_.emplace(key);
    const auto found = value_->find(key);
    return found == value_->end() ? nullptr : &*found;
}

Expected<std::optional<std::string>> ManifestObject::text(std::string_view key) {
    const nlohmann::json* value = get(key);
    if (!value) return std::optional<std::string>();
    if (!value->is_string()) return field_error(key, "expected a string, found " + json_type_text(*value));
    return std::optional<std::string>(value->get_ref<const std::string&>());
}

// With max 255, the value 300 is refused; -1 and 1.5 are other JSON number types and are refused
// as well.
Expected<std::optional<uint32_t>> ManifestObject::number(std::string_view key, uint32_t max) {
    const nlohmann::json* value = get(key);
    if (!value) return std::optional<uint32_t>();
    // Negative and fractional numbers are other JSON number types.
    if (!value->is_number_unsigned() || value->get<uint64_t>() > max) {
        return field_error(key, "expected a whole number from 0 to " + std::to_string(max) + ", found " +
                                    json_type_text(*value));
    }
    return std::optional<uint32_t>(static_cast<uint32_t>(value->get<uint64_t>()));
}

// Reports the first unknown key in the object's iteration order, which is sorted by key for
// nlohmann::json.
Status ManifestObject::check_no_unknown_keys() const {
    for (const auto& item : value_->items()) {
        if (!known_.contains(item.key())) return field_error(item.key(), "unknown field");
    }
    return {};
}

Error ManifestObject::field_error(std::string_view key, std::string_view problem) const {
    return make_error(path(key) + ": " + std::string(problem));
}

}  // namespace brindle::pack
