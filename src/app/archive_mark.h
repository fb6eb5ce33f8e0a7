#pragma once
// The archive mark: an entry the installer adds to the game's main archive
// the first time it sees a game folder. A folder whose archive lacks it is
// a fresh game (new, or reinstalled over an old one), and whatever the
// installer remembered of that folder no longer holds.

#include <string_view>

#include "base/expected.h"
#include "platform/file_system.h"

namespace brindle {

// Adds the mark to <game>\models\gta3.img: true when the archive was there,
// did not hold the mark and holds it now. A missing or unreadable archive
// is an error (nothing was marked).
Expected<bool> write_archive_mark(FileSystem& files, std::u16string_view game_path);

}  // namespace brindle
