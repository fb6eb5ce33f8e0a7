#pragma once
// The installer application: the main window over the system's services.
// Shown as a window, or hidden when the mod manager hands a run over with
// its command-line keys; then its messages arrive through the window
// message service and the window is never drawn.

#include <string>
#include <vector>

namespace brindle {

// Runs `package` (an installer or uninstaller) with the hand-off `keys`
// ("h-", "w-", ...). The package is checked whole first; one that cannot
// run is refused with the "Incorrect data!" box before the window shows.
// The exit status: 0 when the window or hand-off ended normally, 1 when it
// could not start, 2 when the file named is missing, a folder or no
// package at all, 3 when the package is damaged.
int run_application(const std::u16string& package, const std::vector<std::u16string>& keys);

}  // namespace brindle
