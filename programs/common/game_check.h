#pragma once
// The check before a program without a window installs into a folder: the
// folder must hold the game, as the window requires. --force skips it for
// a game whose executable has another name.

#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace brindle {

// Why `game` (an existing folder) is refused; nothing when it holds the
// game.
std::optional<std::u16string> missing_game_refusal(FileSystem& files, std::u16string_view game);

}  // namespace brindle
