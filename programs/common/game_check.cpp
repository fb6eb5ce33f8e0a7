/*
 * Decides whether a folder may take a windowless install: folder_has_game checks it with a
 * trailing separator, and a refusal names every non-empty executable joined by " or ", e.g.
 * "gta_sa.exe or gta-sa.exe".
 */
#include "common/game_check.h"

#include "app/game_folder_check.h"
#include "common/native_program.h"
#include "common/program_folders.h"

namespace brindle {

std::optional<std::u16string> missing_game_refusal(FileSystem& files, std::u16string_view game) {
    if (folder_has_game(files, with_trailing_separator(game, kNativeSeparator), kGameExecutableList)) {
        return std::nullopt;
    }
    std::u16string names;
    for (const std::u16string& name : executable_list_names(kGameExecutableList)) {
        if (name.empty()) continue;
        names += (names.empty() ? u"" : u" or ") + name;
    }
    return u"the folder '" + native_path_text(game) + u"' does not hold the game (there is no " + names +
           u" in it); give the game's folder with --game DIR, or add --force to install there all the same";
}

}  // namespace brindle
