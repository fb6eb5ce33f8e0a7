#pragma once
// Redirection of Counter-Strike mods. A mod's files must not land in the
// game's content folder "cstrike" itself:
//
//  - Counter-Strike: Source (IdGame 9) loads add-on content from the
//    folders its cstrike\gameinfo.txt lists as "game+mod" search path
//    (usually cstrike/custom/*, one folder per add-on). The mod goes into a
//    folder named after the installer below that path, and the uninstaller
//    gets a delete record that removes the whole folder.
//  - Counter-Strike (IdGame 4) in its Steam edition reads add-ons from
//    "cstrike_addon".
//
// The copy action passes every entry path through KostylCSandcss before it
// uses it; the rewritten path is the one the file is written to and the
// one its own undo records store.

#include <cstdint>
#include <string>

#include "base/expected.h"
#include "engine/action_manager.h"

namespace brindle {

// The manager's IdGame of the two Counter-Strike games.
namespace valve_game {
inline constexpr uint32_t kCounterStrike = 4;
inline constexpr uint32_t kCounterStrikeSource = 9;
}  // namespace valve_game

// Rewrites `path` (relative to the game folder) in place, only while
// installing and only for IdGame 4 and 9; "cstrike" is matched as a whole
// path component, without case.
//
//   mode        IdGame  rewrite of each "cstrike" component
//   ----------  ------  -----------------------------------------------------
//   automatic   9       S + N, S being the first "game+mod" search path of
//                       cstrike\gameinfo.txt ("/" -> "\",
//                       "|all_source_engine_paths|" removed,
//                       "|gameinfo_path|" -> "cstrike\", a final "*" dropped)
//                       and N the installer's file name without extension
//   automatic   4       "cstrike_addon", only when GamePath lies below a
//                       "steamapps" folder
//   manual      9       "cstrike\custom\" + N (gameinfo.txt is not read)
//   manual      4       "cstrike_addon"
//
// In automatic mode for IdGame 9 the mod folder (everything up to and
// including the inserted S + N) gets a delete record with the number
// `deleteLink` (the delete action) in the uninstaller when the folder does
// not exist yet, so it is written once, for the mod's first file.
//
// The redirection is cancelled, leaving `path` as it is, when gameinfo.txt
// cannot be read or is malformed, when the search path is empty or would
// lead out of the game folder, or when the installer's name gives no
// folder name. An error means the undo record could not be written: the
// entry must not be carried out.
Status KostylCSandcss(TQXActionManager& manager, std::u16string& path, uint32_t deleteLink);

}  // namespace brindle
