#pragma once
// Machine-wide named locks. Two installers working on the same game folder
// keep each other out with one; the lock belongs to the process that took
// it and is released when its holder is destroyed or the process ends, so a
// crashed installer never leaves a folder locked.

#include <memory>
#include <string_view>

#include "base/expected.h"

namespace brindle {

class NamedLock {
public:
    virtual ~NamedLock() = default;  // releases the lock
};

class NamedLocks {
public:
    virtual ~NamedLocks() = default;

    // Takes the lock called `name` in one step. A null pointer (not an
    // error) when another holder has it; an error only when the system
    // could not be asked.
    virtual Expected<std::unique_ptr<NamedLock>> take(std::u16string_view name) = 0;
    // The lock of a folder, taken like take(): one lock for every spelling
    // of the folder where the system can tell them apart from the folder
    // itself (Windows: case, separators, short names, a link or another
    // drive letter leading to it; one lock for every user and session).
    // Elsewhere the folder's text names it.
    virtual Expected<std::unique_ptr<NamedLock>> take_folder(std::u16string_view folder) { return take(folder); }
};

}  // namespace brindle
