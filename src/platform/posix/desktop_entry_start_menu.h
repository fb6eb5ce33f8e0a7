#pragma once
// The Start menu of Linux desktops: desktop entries (".desktop" files) in
// the user's applications folder, which menus list, subfolders included.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"
#include "platform/file_system.h"
#include "platform/start_menu.h"

namespace brindle {

// One argument of a desktop entry's Exec line: quoted in double quotes,
// with '"', '`', '$' and '\' escaped, when it holds a character the launcher
// reserves; '%' doubled, as it starts field codes.
std::u16string quote_exec_argument(std::u16string_view argument);

// A value of type string in a desktop entry: '\', line breaks and tabs
// escaped, and a leading blank, so the text cannot start another key.
std::u16string escape_desktop_value(std::u16string_view value);

// The whole entry: an application called `name` that runs `target` with
// `arguments` (a Windows-style command line, split by its rules) in the
// target's folder.
std::string desktop_entry_text(std::u16string_view name, std::u16string_view target, std::u16string_view arguments);

// `programs` is the applications folder; the Start menu works on it
// through `files`, which must outlive it.
std::unique_ptr<StartMenu> make_desktop_entry_start_menu(FileSystem& files, std::u16string programs);

// $XDG_DATA_HOME/applications, falling back to ~/.local/share/applications.
Expected<std::u16string> user_applications_folder();

}  // namespace brindle
