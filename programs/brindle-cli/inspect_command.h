#pragma once
// `brindle-cli inspect FILE [--json] [--files] [--screenshots DIR]`: reads the file;
// writes nothing but, when asked, its pictures into DIR.

#include <string>

#include "common/console.h"

namespace brindle {

struct InspectOptions {
    bool json = false;
    // List every path the package's records write, delete or edit.
    bool files = false;
    // Empty: no pictures are written.
    std::u16string screenshots;
};

// Exit code: 0 intact (or an uninstaller whose last step was cut off),
// 1 not fully checked or unreadable (or the pictures could not be
// written), 2 no such file, 3 damaged.
int run_inspect(std::u16string_view path, const InspectOptions& options, Console& console);

}  // namespace brindle
