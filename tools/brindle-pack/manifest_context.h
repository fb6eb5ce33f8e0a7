#pragma once
// What the builders of manifest entries share: the file system the
// manifest's files are read from and the folder its paths start at.

#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace brindle::pack {

struct ManifestContext {
    FileSystem& fs;
    std::u16string folder;  // the manifest's folder; empty for the current one

    // A path from the manifest (UTF-8): relative ones start at `folder`,
    // absolute ones are taken as they are.
    std::u16string resolve(std::string_view path) const;
};

}  // namespace brindle::pack
