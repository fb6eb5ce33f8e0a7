#pragma once
// Starting a downloaded partner installer once its digest has been checked.
// The program and its arguments go to the system one by one (posix_spawn's
// argument vector; on Windows a command line quoted so that the program's
// runtime splits it back into exactly these arguments), never through a
// command interpreter, so no argument can add a command.

#include <memory>
#include <string>
#include <vector>

#include "base/expected.h"

namespace brindle::offers {

class InstallerStarter {
public:
    virtual ~InstallerStarter() = default;
    // `path`: the installer's native path (UTF-8). Returns once the process
    // has been created; does not wait for it.
    virtual Status start(const std::string& path, const std::vector<std::string>& arguments) = 0;
};

std::unique_ptr<InstallerStarter> make_system_installer_starter();

}  // namespace brindle::offers
