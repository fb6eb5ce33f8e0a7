/*
 * Makes a fresh folder under /tmp the XDG_RUNTIME_DIR for the object's lifetime, then puts back
 * the earlier value (or unsets it) and deletes the folder with everything in it; on Windows the
 * constructor and destructor do nothing.
 */
#include "private_runtime_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace brindle::test {

#ifdef _WIN32
PrivateRuntimeFolder::PrivateRuntimeFolder() = default;
PrivateRuntimeFolder::~PrivateRuntimeFolder() = default;
#else
PrivateRuntimeFolder::PrivateRuntimeFolder() {
    // Short, as socket paths are limited to about a hundred bytes.
    char pattern[] = "/tmp/brt-XXXXXX";
    // mkdtemp fills in the six X's in place and creates the folder with mode 0700; on failure
    // path_ stays empty, so the destructor deletes nothing.
    if (::mkdtemp(pattern) == nullptr) {
        ADD_FAILURE() << "cannot create a runtime folder";
        return;
    }
    path_ = pattern;
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) {
        had_value_ = true;
        old_value_ = old;
    }
    ::setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
}

PrivateRuntimeFolder::~PrivateRuntimeFolder() {
    if (had_value_) {
        ::setenv("XDG_RUNTIME_DIR", old_value_.c_str(), 1);
    } else {
        ::unsetenv("XDG_RUNTIME_DIR");
    }
    if (!path_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
}
#endif

}  // namespace brindle::test
