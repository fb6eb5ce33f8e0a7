#pragma once
// Saving a file's original into the uninstaller as an entry of a copy
// record ("N1"), which the uninstaller's copy action writes back. The bytes
// are streamed from the file; the record is on disk, and counted, when it
// is committed, before the caller changes the file.

#include <cstdint>
#include <functional>
#include <string>

#include "actions/delete_record.h"
#include "base/expected.h"
#include "engine/action_manager.h"
#include "platform/file_system.h"

namespace brindle {

// Appends one entry, header and content, to an open copy record: the file
// at `full` under the record name `name` (the path relative to its folder,
// and the folder's EnVar). `share` is what others may do with the file
// meanwhile. A file of 4 GiB or more does not fit the record and is
// refused. The bytes go in slices, with `between` called after each, so
// that a large original does not stop the window for its whole length.
Status write_original_entry(UndoRecord& record, FileSystem& files, const std::u16string& full, const DeleteEntry& name,
                            uint32_t share, const std::function<void()>& between = {});

// A record of one entry numbered `restoreNumber`, committed. The manager's
// progress event is raised between the slices of a large file.
Status save_original(TQXActionManager& manager, FileSystem& files, uint32_t restoreNumber, const std::u16string& full,
                     const DeleteEntry& name, uint32_t share);

}  // namespace brindle
