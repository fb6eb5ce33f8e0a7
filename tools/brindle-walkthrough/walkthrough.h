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
    // The game folder the installer is pointed at, as the package's program
    // would see it, and the installer's own file name (its uninstaller is
    // named after it): a picture meant to match a real run's uses the
    // real run's.
    std::u16string game = u"\\games\\sa\\";
    std::u16string installer_name = u"sports-car.exe";
    // A folder on disk whose files are put into the game folder first (a
    // game made with brindle-fixture, say); without it the game folder has
    // only a dummy gta_sa.exe.
    std::optional<std::filesystem::path> game_files;
};

// The names of the pictures written, in order.
Expected<std::vector<std::string>> walk(const WalkOptions& options);

}  // namespace brindle::walkthrough
