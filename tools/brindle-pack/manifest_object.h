#pragma once
// Reading one object of a package manifest. Every failure names the field
// by its path in the manifest ("records[2].raw_hex"), and keys that nothing
// asked for are refused: a misspelt field must not be dropped silently.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/expected.h"

namespace brindle::pack {

class ManifestObject {
public:
    // Fails unless `value` is an object. `where` is the object's own path
    // ("" for the manifest itself); `value` must outlive the reader.
    static Expected<ManifestObject> open(const nlohmann::json& value, std::string where);

    // The path of a field of this object, or of the object itself.
    std::string path(std::string_view key) const;
    const std::string& where() const { return where_; }
    bool has(std::string_view key) const;

    // The field's value, nullptr when absent. Marks the key as known.
    const nlohmann::json* get(std::string_view key);

    // Typed fields: nullopt when absent, an error naming the field when the
    // value has another type or range.
    Expected<std::optional<std::string>> text(std::string_view key);
    Expected<std::optional<uint32_t>> number(std::string_view key, uint32_t max);

    // Refuses the first key that no get() asked for.
    Status check_no_unknown_keys() const;

    // An error about a field: "<path>: <problem>".
    Error field_error(std::string_view key, std::string_view problem) const;

private:
    ManifestObject(const nlohmann::json& value, std::string where) : value_(&value), where_(std::move(where)) {}

    const nlohmann::json* value_;
    std::string where_;
    std::set<std::string, std::less<>> known_;
};

// "an object", "a string", ... for messages.
std::string json_type_text(const nlohmann::json& value);

}  // namespace brindle::pack
