#pragma once
// An entry body given as raw bytes: "raw_hex" (hexadecimal text) or
// "raw_file" (a file's content, streamed while the package is written).
// Any header entry or record may be given this way, which serves tests and
// the kinds that have no manifest syntax of their own yet.

#include "brindle-pack/manifest_context.h"
#include "brindle-pack/manifest_object.h"
#include "engine/package_writer.h"

namespace brindle::pack {

bool has_raw_body(const ManifestObject& fields);

// Reads "raw_hex" or "raw_file" (exactly one) and refuses other keys, so the
// caller takes its own keys ("id") first. A raw_file must exist now; its
// bytes are read only when the body is written.
Expected<BodyWriterFn> build_raw_body(ManifestObject& fields, const ManifestContext& context);

}  // namespace brindle::pack
