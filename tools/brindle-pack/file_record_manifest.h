#pragma once
// The manifest syntax of the copy ("N1") and delete ("N2") records: files
// and folders taken from disk, and paths to delete. docs/package-manifest.md
// describes the fields.
//
// Every target path is checked now by the rules the installer applies
// (engine/package_path.h), so a package never carries a path its installer
// would refuse. File contents are not read here: each file is streamed into
// the package when the record is written, its size taken as it is opened.

#include <string>
#include <vector>

#include "brindle-pack/manifest_context.h"
#include "brindle-pack/manifest_object.h"
#include "engine/package_writer.h"

namespace brindle::pack {

Expected<BodyWriterFn> build_copy_record(ManifestObject& fields, const ManifestContext& context);
Expected<BodyWriterFn> build_delete_record(ManifestObject& fields, const ManifestContext& context);

// Every file below `folder` as a path relative to it (names joined with
// '\'), in the order a `folders` entry packs them: by name compared without
// case, folder by folder.
Expected<std::vector<std::u16string>> list_files_below(FileSystem& fs, const std::u16string& folder);

}  // namespace brindle::pack
