/*
 * Builds the registry record's body from the manifest's models array. Each element must be an
 * object with model, mod_id and name, all required, and no other keys. The entries are encoded
 * once, up front, and the closure only writes the finished bytes.
 */
#include "brindle-pack/registry_manifest.h"

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "actions/registry_action_record.h"
#include "base/text.h"

namespace brindle::pack {

namespace {

// The limit passed to number() for model and mod_id. It equals INT32_MAX, so values within it keep
// their sign in the int32_t casts at push_back.
constexpr uint32_t kMaxNumber = static_cast<uint32_t>(std::numeric_limits<int32_t>::max());

}  // namespace

Expected<BodyWriterFn> build_registry_record(ManifestObject& fields, const ManifestContext& context) {
    (void)context;
    const nlohmann::json* list = fields.get("models");
    if (list == nullptr) return fields.field_error("models", "missing");
    if (!list->is_array()) return fields.field_error("models", "expected an array, found " + json_type_text(*list));
    std::vector<RegistryModelEntry> entries;
    // A failing element stops the loop, and its error carries a path such as models[3].
    for (size_t i = 0; i < list->size(); ++i) {
        BRINDLE_TRY(ManifestObject item,
                    ManifestObject::open((*list)[i], fields.path("models") + "[" + std::to_string(i) + "]"));
        BRINDLE_TRY(const auto model, item.number("model", kMaxNumber));
        if (!model) return item.field_error("model", "missing");
        BRINDLE_TRY(const auto modId, item.number("mod_id", kMaxNumber));
        if (!modId) return item.field_error("mod_id", "missing");
        BRINDLE_TRY(const auto name, item.text("name"));
        if (!name) return item.field_error("name", "missing");
        BRINDLE_CHECK(item.check_no_unknown_keys());
        entries.push_back({static_cast<int32_t>(*model), static_cast<int32_t>(*modId), utf8_to_utf16(*name)});
    }
    BRINDLE_CHECK(fields.check_no_unknown_keys());
    auto body = encode_registry_record(entries);
    // Encoding errors are put on the models field as a whole, since no single element is named.
    if (!body) return fields.field_error("models", body.error().message);
    return BodyWriterFn([bytes = std::move(*body)](RecordBodyWriter& out) { return out.write(bytes); });
}

}  // namespace brindle::pack
