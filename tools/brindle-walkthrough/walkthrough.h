#pragma once
// The installer's window walked through headless: a whole installation, a
// failed one and an uninstallation of a package, on an in-memory machine
// with a fake clock, saving a picture of every page on the way.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/expected.h"

namespace brindle::walkthrough {

struct WalkOptions {
    std::filesystem::path out;  // where the PNG files go (created)
    // A package from disk to walk through instead of the generated one.
    std::optional<std::filesystem::path> package;
};

// The names of the pictures written, in order.
Expected<std::vector<std::string>> walk(const WalkOptions& options);

}  // namespace brindle::walkthrough
