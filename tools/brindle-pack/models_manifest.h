#pragma once
// The manifest's "models" object, which becomes the package's "V6" header
// entry: pages of models the mod can replace, each model with its picture
// and the ini fragment the installer publishes when it is chosen.
// docs/package-manifest.md describes its fields.

#include "brindle-pack/manifest_context.h"
#include "brindle-pack/manifest_object.h"
#include "engine/package_writer.h"
#include "presentation/model_choice_record.h"

namespace brindle::pack {

Expected<ModelChoiceRecord> read_models(ManifestObject& fields, const ManifestContext& context);

Expected<BodyWriterFn> build_models(ManifestObject& fields, const ManifestContext& context);

}  // namespace brindle::pack
