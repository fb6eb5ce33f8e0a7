#pragma once
// A private runtime folder for the tests of the lock files and message
// sockets: a fresh folder made the XDG_RUNTIME_DIR of this process (and the
// children it starts), removed afterwards. On Windows it does nothing: the
// system's objects need no folder.

#include <string>

namespace brindle::test {

class PrivateRuntimeFolder {
public:
    PrivateRuntimeFolder();
    ~PrivateRuntimeFolder();
    PrivateRuntimeFolder(const PrivateRuntimeFolder&) = delete;
    PrivateRuntimeFolder& operator=(const PrivateRuntimeFolder&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string old_value_;
    bool had_value_ = false;
};

}  // namespace brindle::test
