#pragma once
// Removal of a spent uninstaller. An uninstaller that has restored the game
// removes its own file; when that file is the running program, Windows
// keeps it locked until the process has ended, so the removal has to wait.
//
// No implementation builds a command-interpreter string from the path: a
// path holding & or " would run commands, and characters outside the code
// page would turn into wildcards matching other files.

#include <string_view>

#include "base/expected.h"

namespace brindle {

class SelfDeleteService {
public:
    virtual ~SelfDeleteService() = default;

    // Removes the file at `path` once no process of ours uses it any more:
    // at once when it is not the running program, otherwise after the
    // process has ended. A success means the removal is done or arranged.
    virtual Status delete_after_exit(std::u16string_view path) = 0;
};

}  // namespace brindle
