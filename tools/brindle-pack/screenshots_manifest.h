#pragma once
// The manifest's "screenshots" object, which becomes the package's "V2"
// header entry. docs/package-manifest.md describes its fields.

#include <cstdint>
#include <string>
#include <vector>

#include "brindle-pack/manifest_context.h"
#include "brindle-pack/manifest_object.h"
#include "engine/package_writer.h"
#include "presentation/picture_decoder.h"

namespace brindle::pack {

// The largest picture file taken; the installer keeps every screenshot in
// memory.
inline constexpr uint64_t kMaxPictureFileSize = uint64_t{16} << 20;

// Reads the picture file at `path` (from the manifest) and checks that the
// installer can show it (its header within the decoder's limits); `kind`
// is what it holds. The error names the file, not the field.
Expected<std::vector<uint8_t>> read_picture_file(const std::string& path, const ManifestContext& context,
                                                 picture::Kind& kind);

Expected<BodyWriterFn> build_screenshots(ManifestObject& fields, const ManifestContext& context);

}  // namespace brindle::pack
