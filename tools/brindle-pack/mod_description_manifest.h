#pragma once
// The manifest's "description" object, which becomes the package's "V1"
// header entry. docs/package-manifest.md describes its fields.

#include "brindle-pack/manifest_context.h"
#include "brindle-pack/manifest_object.h"
#include "engine/package_writer.h"
#include "presentation/mod_description_record.h"

namespace brindle::pack {

// The longest description_file read; the installer keeps the description
// in memory twice over.
inline constexpr uint64_t kMaxDescriptionFileSize = uint64_t{16} << 20;

// Reads and checks the fields; description_file is read now. Line breaks
// of the description are stored as CR LF, the file's byte-order mark is
// dropped.
Expected<ModDescriptionRecord> read_mod_description(ManifestObject& fields, const ManifestContext& context);

Expected<BodyWriterFn> build_mod_description(ManifestObject& fields, const ManifestContext& context);

}  // namespace brindle::pack
