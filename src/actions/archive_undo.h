#pragma once
// The undo records of the archive actions, written and flushed into the
// uninstaller before the archive's directory changes (data written before
// them only goes where nothing on disk points):
//  - an entry's previous data as an "N3" record that adds or replaces it
//    again (its size in whole sectors, its bytes exactly as they were);
//  - an "N4" record that removes an entry the installation added.

#include <cstdint>
#include <span>

#include "actions/archive_record.h"
#include "actions/img_archive.h"
#include "base/expected.h"
#include "engine/action_manager.h"

namespace brindle {

// An entry to save: how the record names it (archive path, name and EnVar;
// DataSize is taken from the entry) and where its data lies.
struct SavedArchiveEntry {
    ArchiveEntryHeader as;
    ImgEntry old;
};

// Saves the entries' data, as the directory on disk names it, into one
// "N3" record.
Status save_archive_entries(TQXActionManager& manager, uint32_t restoreNumber, ImgArchive& archive,
                            std::span<const SavedArchiveEntry> entries);
// Notes in one "N4" record that the entries `added` names are new.
Status save_archive_additions(TQXActionManager& manager, uint32_t deleteNumber,
                              std::span<const ArchiveEntryHeader> added);

// Both records, committed together: the restore record of `entries` (when
// there are any), then the delete record of `added` (when there are any).
Status save_archive_undo(TQXActionManager& manager, uint32_t restoreNumber, uint32_t deleteNumber,
                         ImgArchive& archive, std::span<const SavedArchiveEntry> entries,
                         std::span<const ArchiveEntryHeader> added);

}  // namespace brindle
