#pragma once
// The folder picker of Linux desktops: zenity or kdialog, started as a
// separate program that prints the chosen folder.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brindle {

enum class PickerTool { Zenity, Kdialog };

// The argument vector that starts `tool` as a folder picker with this title
// and start folder (UTF-8). Each text is one argument: nothing is read by a
// shell.
std::vector<std::string> folder_picker_command(PickerTool tool, std::string_view title, std::string_view start_folder);

// The full path of `program` found in the folders of `path_list` (as in
// $PATH), or nullopt.
std::optional<std::string> find_program(std::string_view program, std::string_view path_list);

// The folder a picker printed: its output without the final line break;
// nullopt when it printed nothing or more than one line.
std::optional<std::string> picked_folder(std::string output);

}  // namespace brindle
