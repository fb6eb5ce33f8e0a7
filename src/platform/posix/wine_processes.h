#pragma once
// Which Wine prefix a running Windows program belongs to. Wine keeps a
// prefix's programs apart from another's, so a game running in one prefix
// does not hold the files of a game folder in another; but when that
// cannot be told, the program counts as the game's (a running game stops an
// installation, and stopping one too many is the safe mistake).

#include <optional>
#include <string>
#include <string_view>

namespace brindle {

// The prefix a process environment names (the NUL-separated bytes of
// /proc/<pid>/environ): WINEPREFIX, else $HOME/.wine as Wine assumes;
// none when the environment names neither.
std::optional<std::string> wine_prefix_of_environment(std::string_view environment);

// Whether the process behind `proc_folder` ("/proc/<pid>") may run in
// `prefix` (absolute, links resolved). False only when its environment can
// be read and names another prefix and its working folder lies outside
// `prefix`.
bool wine_process_may_run_in(const std::string& proc_folder, const std::string& prefix);

}  // namespace brindle
