#pragma once
// "brindle-pack init": a manifest to start from, made from a folder that
// holds a mod's files as they lie in the game folder. Every file below the
// folder becomes a `files` entry of one copy record with the same relative
// place as its target, so the author can drop, rename or move entries one
// by one; the description holds the fields an author fills in.

#include <cstddef>
#include <string>

#include "base/expected.h"
#include "platform/file_system.h"

namespace brindle::pack {

struct InitJob {
    std::u16string folder;    // the mod's files
    std::u16string manifest;  // the manifest to write
    bool force = false;       // replace an existing manifest
};

struct InitSummary {
    size_t files = 0;
};

struct FolderManifest {
    std::string text;  // UTF-8 JSON
    size_t files = 0;
};

// The manifest for `folder` (absolute, or relative to `manifest_folder`,
// which is absolute), its sources written relative to `manifest_folder`
// where the two share a root. The file `skip` (absolute) is left out: the
// manifest itself when it is written into the folder it lists.
Expected<FolderManifest> folder_manifest(FileSystem& fs, std::u16string_view folder,
                                         std::u16string_view manifest_folder, std::u16string_view skip);

// Writes the manifest. An existing manifest is kept (and the job fails)
// unless `force` is set: it may hold an author's edits.
Expected<InitSummary> run_init_job(FileSystem& fs, const InitJob& job);

// `to` written relative to the folder `from`, both absolute ("." and ".."
// are resolved first); `to` as it is when the two share no folder below
// their root. Separators in the result are '/'.
std::u16string relative_path(std::u16string_view from, std::u16string_view to);

}  // namespace brindle::pack
