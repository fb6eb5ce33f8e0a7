#pragma once
// Writing back a text file that the settings or replace-string action has
// edited. At the file's first touch in the run (shared with the copy
// action through the manager's claims) its original bytes go to the
// uninstaller as a copy record ("N1") before anything changes, so an
// uninstall puts back exactly the file as it was before the run, however
// many edits of however many records changed it. The new content then
// replaces the file atomically.

#include <cstdint>
#include <string>

#include "actions/settings_text_file.h"
#include "actions/target_path.h"
#include "base/expected.h"
#include "engine/action_manager.h"

namespace brindle {

// `restoreNumber` is the copy action's number; `envVar` the folder name
// the record gave (empty for the game folder).
Status save_edited_file(TQXActionManager& manager, FileSystem& files, uint32_t restoreNumber, const TargetPath& target,
                        std::u16string_view envVar, const EditedTextFile& edited);

// Whether a text action announces `full` now: once per run, and not at all
// when another action saved it in this run already (it announced it then).
bool announce_file(TQXActionManager& manager, std::u16string_view full);

}  // namespace brindle
