#pragma once
// The exit codes of the programs that run packages. Scripts and the mod
// manager act on them, so their meaning never changes.

namespace brindle::exit_code {

// The installation or uninstallation is complete.
inline constexpr int kDone = 0;
// Not done, and nothing is left half-done: a step failed and the game was
// rolled back, or the run could not start. For an uninstall: some items
// could not be restored; they are listed and the uninstaller is kept.
inline constexpr int kFailed = 1;
// The command line is wrong, or names a file or folder that is not there,
// or a file that is not a package at all (a folder, an empty or text file).
inline constexpr int kUsage = 2;
// The package is damaged; it was refused before anything was written.
inline constexpr int kDamaged = 3;
// A step failed and the game could not be put back completely; what is
// left is listed.
inline constexpr int kIncomplete = 4;
// verify: an item the package installed has changed since or is missing.
inline constexpr int kNotIntact = 5;

}  // namespace brindle::exit_code
