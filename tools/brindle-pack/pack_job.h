#pragma once
// One run of the packer: manifest and stub in, package out. The package is
// written beside its final name and renamed into place only when complete,
// so a failed run never leaves a half-written package under that name.

#include <string>

#include "engine/package_writer.h"
#include "platform/file_system.h"

namespace brindle::pack {

struct PackJob {
    std::u16string manifest;
    std::u16string stub;
    std::u16string output;
};

inline constexpr uint64_t kMaxManifestSize = uint64_t{16} << 20;
// A stub is a few megabytes; this only keeps a wrong file out of memory.
inline constexpr uint64_t kMaxStubSize = uint64_t{256} << 20;
// Appended to the output's name while it is written.
inline constexpr std::u16string_view kPartialSuffix = u".partial";

Expected<PackageSummary> run_pack_job(FileSystem& fs, const PackJob& job);

}  // namespace brindle::pack
