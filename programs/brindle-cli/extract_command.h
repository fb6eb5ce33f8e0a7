#pragma once
// `brindle-cli extract PACKAGE DIR`: the package's manual mode. Its files
// are unpacked into DIR/<package name without extension>, below folders
// named for where they belong, with a readme.txt that says what to copy
// where; the game is not touched and no uninstaller is written.

#include "common/console.h"
#include "common/run_options.h"

namespace brindle {

// Exit codes as an installation's (common/exit_codes.h): 0 extracted,
// 1 not started, 2 wrong usage or no such file, 3 damaged package,
// 4 a step failed after others had extracted files.
int run_extract(const RunOptions& options, Console& console);

}  // namespace brindle
