/*
 * Derives the uninstaller folder and file path inside a game folder, joining them with the
 * separator the game path is written with and making a model name fit for a file name.
 */
#include "app/uninstaller_place.h"

#include "base/path.h"

namespace brindle {

namespace {

// The separator the game folder is written with; '\' when it shows none.
char16_t separator_of(std::u16string_view path) {
    // A trailing separator decides; otherwise '/' only when the path has '/' and no '\', so an
    // empty path yields '\'.
    if (!path.empty() && is_path_separator(path.back())) return path.back();
    return path.find(u'/') != std::u16string_view::npos && path.find(u'\\') == std::u16string_view::npos ? u'/'
                                                                                                          : u'\\';
}

bool invalid_in_file_name(char16_t c) {
    return c < 0x20 || c == u'<' || c == u'>' || c == u':' || c == u'"' || c == u'/' || c == u'\\' || c == u'|' ||
           c == u'?' || c == u'*';
}

std::u16string with_separator(std::u16string_view game_path) {
    std::u16string folder(game_path);
    // An empty path stays empty, so uninstaller_folder("") is just "Tessaly".
    if (!folder.empty() && !is_path_separator(folder.back())) folder += separator_of(game_path);
    return folder;
}

}  // namespace

std::u16string safe_file_name_part(std::u16string_view text) {
    std::u16string safe;
    safe.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Each pair of dots becomes one "_": "a...b" turns into "a_.b", because the third dot
        // starts no new pair.
        if (text[i] == u'.' && i + 1 < text.size() && text[i + 1] == u'.') {
            safe += u'_';
            ++i;
            continue;
        }
        safe += invalid_in_file_name(text[i]) ? u'_' : text[i];
    }
    return safe;
}

std::u16string uninstaller_folder(std::u16string_view game_path) {
    return with_separator(game_path) + std::u16string(kUninstallerFolderName);
}

std::u16string uninstaller_place(std::u16string_view game_path, std::u16string_view installer_file_name,
                                 std::u16string_view model_name) {
    // The separator comes from the game path itself; "C:\Game\", "mod.exe" and "CJ" give
    // "C:\Game\Tessaly\Uninstall(CJ)mod.exe".
    std::u16string place = uninstaller_folder(game_path) + separator_of(game_path);
    if (model_name.empty()) return place + u"Uninstall " + std::u16string(installer_file_name);
    return place + u"Uninstall(" + safe_file_name_part(model_name) + u")" + std::u16string(installer_file_name);
}

}  // namespace brindle
