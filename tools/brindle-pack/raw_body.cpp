/*
 * Turns a manifest object's raw_hex or raw_file key into a body writer. Hex text is parsed into
 * bytes now and captured in the closure. A file is only checked to exist now and is copied when
 * the body is written.
 */
#include "brindle-pack/raw_body.h"

#include <memory>
#include <utility>

#include "brindle-pack/hex_bytes.h"
#include "platform/file_util.h"

namespace brindle::pack {

bool has_raw_body(const ManifestObject& fields) { return fields.has("raw_hex") || fields.has("raw_file"); }

Expected<BodyWriterFn> build_raw_body(ManifestObject& fields, const ManifestContext& context) {
    BRINDLE_TRY(const auto hex, fields.text("raw_hex"));
    BRINDLE_TRY(const auto file, fields.text("raw_file"));
    BRINDLE_CHECK(fields.check_no_unknown_keys());
    if (hex && file) return fields.field_error("raw_file", "give either raw_hex or raw_file, not both");

    if (hex) {
        auto bytes = parse_hex_bytes(*hex);
        if (!bytes) return fields.field_error("raw_hex", bytes.error().message);
        return BodyWriterFn([bytes = std::move(*bytes)](RecordBodyWriter& out) { return out.write(bytes); });
    }
    // When neither key is given, the error is put on raw_hex.
    if (!file) return fields.field_error("raw_hex", "missing: give raw_hex or raw_file");
    std::u16string path = context.resolve(*file);
    if (!file_exists(context.fs, path)) {
        return fields.field_error("raw_file", "\"" + *file + "\" is not a file");
    }
    // The closure holds a pointer to context.fs rather than a copy, so that file system must
    // outlive the returned writer.
    FileSystem* fs = &context.fs;
    return BodyWriterFn([fs, path = std::move(path)](RecordBodyWriter& out) -> Status {
        BRINDLE_CHECK(out.copy_file(*fs, path));
        return {};
    });
}

}  // namespace brindle::pack
