#include "platform/posix/posix_runtime_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/posix/posix_errno.h"
#include "platform/win_error.h"

namespace brindle {

namespace {

// A real folder (not a link), owned by us, with no rights for others.
bool is_private_folder(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

}  // namespace

Expected<std::string> posix_runtime_folder() {
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg != nullptr && xdg[0] == '/') {
        std::string folder(xdg);
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        if (is_private_folder(folder)) return folder;
    }
    std::string folder = "/tmp/brindle-" + std::to_string(::getuid());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        int err = errno;
        return make_error("cannot create the runtime folder " + folder, win_error_from_errno(err));
    }
    if (!is_private_folder(folder)) {
        return make_error("the runtime folder " + folder + " is not a private folder of this user",
                          win_error::kAccessDenied);
    }
    return folder;
}

}  // namespace brindle
