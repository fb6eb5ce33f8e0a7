#pragma once
// The manifest syntax of the archive install ("N3") and archive delete
// ("N4") records: files put into IMG archives, and entries taken out of
// them. docs/package-manifest.md describes the fields.
//
// Archive paths are checked now by the rules the installer applies
// (engine/package_path.h), and entry names by what an archive can hold.
// File contents are streamed into the package when the record is written.

#include "brindle-pack/manifest_context.h"
#include "brindle-pack/manifest_object.h"
#include "engine/package_writer.h"

namespace brindle::pack {

Expected<BodyWriterFn> build_archive_install_record(ManifestObject& fields, const ManifestContext& context);
Expected<BodyWriterFn> build_archive_delete_record(ManifestObject& fields, const ManifestContext& context);

}  // namespace brindle::pack
