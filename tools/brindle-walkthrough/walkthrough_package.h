#pragma once
// The package the walk-through installs, made in code with the packer: a
// mod with a description, author data, two screenshots and a few files.
// (The screenshots can be left out.)

#include <string>

#include "base/expected.h"
#include "platform/file_system.h"

namespace brindle::walkthrough {

// Writes the package's sources (below `scratch`) and packs them into
// `output`. With `failing`, the package also copies to kBrokenTarget, which
// the caller makes impossible to write, so its run fails and rolls back.
// Without `screenshots` the package carries none (the narrow window).
Status make_demo_package(FileSystem& fs, std::u16string_view scratch, std::u16string_view output,
                         bool failing = false, bool screenshots = true);

// The game-relative file a failing demo package cannot write.
inline constexpr std::u16string_view kBrokenTarget = u"data\\locked.cfg";

}  // namespace brindle::walkthrough
