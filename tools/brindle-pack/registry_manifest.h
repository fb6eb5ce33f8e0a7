#pragma once
// The manifest syntax of the registry record ("N7"): the game models a mod
// replaces, recorded under the game folder's account when it is installed.
// docs/package-manifest.md describes the fields.

#include "brindle-pack/manifest_context.h"
#include "brindle-pack/manifest_object.h"
#include "engine/package_writer.h"

namespace brindle::pack {

Expected<BodyWriterFn> build_registry_record(ManifestObject& fields, const ManifestContext& context);

}  // namespace brindle::pack
