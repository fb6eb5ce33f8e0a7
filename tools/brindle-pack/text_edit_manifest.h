#pragma once
// The manifest syntax of the replace-string ("N5") and settings ("N6")
// records: edits of the game's text files. docs/package-manifest.md
// describes the fields. File paths are checked by the installer's rules
// (engine/package_path.h) and every text against its field's width now, so
// a package never carries an edit its installer would refuse.

#include "brindle-pack/manifest_context.h"
#include "brindle-pack/manifest_object.h"
#include "engine/package_writer.h"

namespace brindle::pack {

Expected<BodyWriterFn> build_replace_string_record(ManifestObject& fields, const ManifestContext& context);
Expected<BodyWriterFn> build_settings_record(ManifestObject& fields, const ManifestContext& context);

}  // namespace brindle::pack
