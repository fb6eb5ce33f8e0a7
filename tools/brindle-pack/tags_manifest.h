#pragma once
// The manifest's "tags" object, which becomes the package's "V3" header
// entry (author and uploader data, X-tags). docs/package-manifest.md
// describes its fields.

#include "brindle-pack/manifest_context.h"
#include "brindle-pack/manifest_object.h"
#include "engine/package_writer.h"
#include "presentation/xtag_record.h"

namespace brindle::pack {

Expected<XTagRecord> read_tags(ManifestObject& fields);

Expected<BodyWriterFn> build_tags(ManifestObject& fields, const ManifestContext& context);

}  // namespace brindle::pack
