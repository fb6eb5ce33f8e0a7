#pragma once
// Start-menu entries: the uninstaller of an installed mod gets a shortcut in
// a folder of the all-users programs menu.

#include <string>
#include <string_view>

#include "base/expected.h"

namespace brindle {

class StartMenu {
public:
    virtual ~StartMenu() = default;

    // The programs folder of the Start menu for all users, as an absolute
    // path without a trailing separator.
    virtual Expected<std::u16string> programs_folder() = 0;

    // Creates the shortcut `name` in `folder` (created as needed) that runs
    // `target` with `arguments` (one command-line text, already quoted as
    // the target expects), started in the target's folder and showing the
    // target's icon. `name` has no extension: the service adds the
    // system's own (".lnk" on Windows, ".desktop" elsewhere). An existing
    // shortcut of that name is replaced.
    virtual Status create_shortcut(std::u16string_view folder, std::u16string_view name, std::u16string_view target,
                                   std::u16string_view arguments) = 0;
    // Whether the shortcut `name` (without extension, as above) is in
    // `folder`.
    virtual bool shortcut_exists(std::u16string_view folder, std::u16string_view name) = 0;
    // Removes the shortcut `name` from `folder`; a missing one is no error.
    virtual Status delete_shortcut(std::u16string_view folder, std::u16string_view name) = 0;
    // Removes `folder` and everything in it; a missing folder is no error.
    virtual Status delete_folder(std::u16string_view folder) = 0;
};

}  // namespace brindle
