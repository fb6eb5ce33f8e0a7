#pragma once
// What an installation can change, captured for comparison: every file
// and folder below the game folder, the documents folder, the home folder
// and the XDG data folder (IMG archives by their logical content: entry
// names and bytes, whatever their order and free space), and the registry
// as `brindle-cli registry dump` prints it.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace brindle::crash {

namespace fs = std::filesystem;

struct WorldState {
    // "game/data/handling.cfg" -> bytes; "<folder>" for folders.
    std::map<std::string, std::string> files;
    std::string registry;

    bool operator==(const WorldState&) const = default;
};

// The places of a run below its folder, as captured (in this order).
inline constexpr const char* kCapturedPlaces[] = {"game", "documents", "home", "xdg-data"};

// The files of `run` (registry left empty).
std::map<std::string, std::string> capture_files(const fs::path& run);

// Every difference, one line each ("changed game/x", "missing ...",
// "extra ...", "registry: ..."); empty when equal.
std::vector<std::string> differences(const WorldState& expected, const WorldState& actual);

// The paths that differ (files only: "game/data/x"), for comparison with
// what a program says it left.
std::vector<std::string> differing_paths(const WorldState& expected, const WorldState& actual);

}  // namespace brindle::crash
