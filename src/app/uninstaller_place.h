#pragma once
// Where an installation puts its uninstaller: a "Tessaly" folder inside the
// game folder, the file named after the installer. A package that replaces
// a model adds the model's name, so that installing the same mod for two
// models keeps two uninstallers:
//
//   <game>\Tessaly\Uninstall <installer file name>
//   <game>\Tessaly\Uninstall(<model name>)<installer file name>

#include <string>
#include <string_view>

namespace brindle {

inline constexpr std::u16string_view kUninstallerFolderName = u"Tessaly";

// The model name comes from the package: it becomes part of a file name,
// so every character a file name cannot hold (control characters,
// < > : " / \ | ? *) and every ".." turns into "_".
std::u16string safe_file_name_part(std::u16string_view text);

// `game_path` ends with its separator (as the manager keeps GamePath); the
// folder below it is joined with the same separator.
std::u16string uninstaller_place(std::u16string_view game_path, std::u16string_view installer_file_name,
                                 std::u16string_view model_name);

// The uninstaller folder of a game folder: "<game>\Tessaly".
std::u16string uninstaller_folder(std::u16string_view game_path);

}  // namespace brindle
