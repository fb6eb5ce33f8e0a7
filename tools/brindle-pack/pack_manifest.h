#pragma once
// A package manifest (JSON, described in docs/package-manifest.md) turned
// into the entries the package writer takes.

#include <optional>
#include <string_view>
#include <vector>

#include "brindle-pack/manifest_context.h"
#include "engine/package_writer.h"

namespace brindle::pack {

struct PackPlan {
    std::vector<PackageEntry> header;
    std::vector<PackageEntry> records;
};

// Errors name the manifest field. Files the manifest names are read through
// context.fs: small ones now, record contents when the package is written
// (so `context.fs` must outlive the plan).
Expected<PackPlan> parse_manifest(std::string_view json_text, const ManifestContext& context);

// "N5" -> {'N', 5}: the letter N and a decimal number without sign or
// leading zeros that fits 32 bits. nullopt for anything else.
std::optional<PackageEntryId> parse_record_id(std::string_view text);

}  // namespace brindle::pack
