/*
 * Splits an executable list into file names and tests whether a folder holds any of them, joining
 * folder and name by plain concatenation.
 */
#include "app/game_folder_check.h"

#include "platform/file_util.h"

namespace brindle {

std::vector<std::u16string> executable_list_names(std::u16string_view list) {
    std::vector<std::u16string> names;
    std::u16string name;
    bool bar = false;
    for (char16_t c : list) {
        if (c == u'|') {
            names.push_back(name);
            name.clear();
            bar = true;
        } else {
            name += c;
        }
    }
    // Text after the last bar is dropped: "a|b" gives only "a", while "a|b|" gives "a" and "b".
    if (!bar) names.push_back(std::u16string(list));
    return names;
}

bool folder_has_game(FileSystem& files, std::u16string_view folder, std::u16string_view list) {
    for (const std::u16string& name : executable_list_names(list)) {
        if (file_exists(files, std::u16string(folder) + name)) return true;
    }
    return false;
}

}  // namespace brindle
