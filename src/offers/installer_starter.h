#pragma once
// Starting a downloaded partner installer once its digest has been checked.
// The program and its arguments go to the system one by one (posix_spawn's
// argument vector; on Windows a command line quoted so that the program's
// runtime splits it back into exactly these arguments), never through a
// command interpreter, so no argument can add a command.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/expected.h"
#include "offers/sha256.h"

namespace brindle::offers {

class InstallerStarter {
public:
    virtual ~InstallerStarter() = default;
    // Writes `program` as the new file `path` (native, UTF-8; a file that
    // is there already is refused), reads it back to check that it has the
    // digest `sha256`, and starts it with `arguments`. On Windows the file
    // is held from the write to the start, shared for reading only, so the
    // file checked is the file started. Returns once the process has been
    // created; does not wait for it. A file that fails its check is removed
    // and never started.
    virtual Status start(const std::string& path, std::span<const uint8_t> program, const Sha256Digest& sha256,
                         const std::vector<std::string>& arguments) = 0;
};

std::unique_ptr<InstallerStarter> make_system_installer_starter();

}  // namespace brindle::offers
