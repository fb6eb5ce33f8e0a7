#pragma once
// errno values as the Windows error codes every backend reports.

#include <cstdint>

namespace brindle {

// The usual Windows code for `err`. Callers refine the ones that depend on
// the operation: ENOENT is 2 here (3 when a folder on the way is missing),
// EEXIST is 80 (183 for folders and moves), EIO is a write fault.
uint32_t win_error_from_errno(int err);

}  // namespace brindle
