#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>

#include "base/text.h"
#include "plan/disk_space.h"

namespace brindle {

Expected<uint64_t> free_disk_space(const std::u16string& folder) {
    // Names are found without case here, so the path as written may not
    // exist letter for letter: its nearest folder that does is on the same
    // volume in all but odd set-ups.
    std::string path = utf16_to_utf8(folder);
    for (;;) {
        struct statvfs info {};
        if (statvfs(path.c_str(), &info) == 0) return static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
        const int error = errno;
        const size_t slash = path.find_last_of('/', path.size() > 1 ? path.size() - 2 : 0);
        if (slash == std::string::npos || path.size() <= 1) {
            return make_error(std::string("the free space cannot be read: ") + std::strerror(error));
        }
        path.resize(slash == 0 ? 1 : slash);
    }
}

}  // namespace brindle
