#pragma once
// The main window's screenshot viewers and model chooser in windows of
// their own, owned by the main window's: the chooser is modal for it.

#include <functional>

#include "app/frm_main.h"
#include "base/expected.h"
#include "gui/owned_windows.h"

namespace brindle {

// Opens the windows once the main window is going to show. A viewer or the
// chooser that cannot get a window shows nothing and the installer works
// on; `failed` hears of each.
void open_secondary_windows(TfrmMain& form, gui::OwnedWindows& windows,
                            const std::function<void(const Error&)>& failed);

}  // namespace brindle
