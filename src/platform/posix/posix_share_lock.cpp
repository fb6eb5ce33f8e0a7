#include "platform/posix/posix_share_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>
#include <utility>

#include "platform/file_system.h"
#include "platform/win_error.h"

namespace brindle {

namespace {

// Far past the end of any file, but small enough that every marker offset
// stays a valid off_t.
constexpr off_t kMarkerBase = 0x7FFF'FFFF'0000'0000;
constexpr off_t kOpenForRead = kMarkerBase + 0;
constexpr off_t kOpenForWrite = kMarkerBase + 1;
constexpr off_t kDeniesRead = kMarkerBase + 2;
constexpr off_t kDeniesWrite = kMarkerBase + 3;
constexpr off_t kDeniesDelete = kMarkerBase + 4;
constexpr off_t kMarkerCount = 5;

struct flock marker_lock(short type, off_t start, off_t length = 1) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    return lock;
}

// Whether another open holds one of `count` markers from `first`. A failed
// test counts as free: the file system may not support the locks at all.
bool held_by_other(int fd, off_t first, off_t count = 1) {
    struct flock lock = marker_lock(F_WRLCK, first, count);
    if (::fcntl(fd, F_OFD_GETLK, &lock) != 0) return false;
    return lock.l_type != F_UNLCK;
}

// Whether another open of the file `name` in `folder` holds one of the
// markers.
bool held_at(int folder, const std::string& name, off_t first, off_t count) {
    const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) return false;
    const bool held = held_by_other(fd, first, count);
    ::close(fd);
    return held;
}

void release_markers(int fd) {
    struct flock lock = marker_lock(F_UNLCK, kMarkerBase, kMarkerCount);
    ::fcntl(fd, F_OFD_SETLK, &lock);
}

}  // namespace

uint32_t take_share_locks(int fd, bool read, bool write, uint32_t share) {
    const std::initializer_list<std::pair<bool, off_t>> own = {
        {read, kOpenForRead},
        {write, kOpenForWrite},
        {!(share & kShareRead), kDeniesRead},
        {!(share & kShareWrite), kDeniesWrite},
        {!(share & kShareDelete), kDeniesDelete},
    };
    for (const auto& [wanted, marker] : own) {
        if (!wanted) continue;
        struct flock lock = marker_lock(F_RDLCK, marker);
        if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) continue;
        const int err = errno;
        release_markers(fd);
        // Someone else's exclusive lock on a marker: treat it as in use.
        if (err == EAGAIN || err == EACCES) return win_error::kSharingViolation;
        // No lock support here (or a descriptor that cannot hold shared
        // locks): open without share modes rather than not at all.
        return win_error::kSuccess;
    }
    const std::initializer_list<std::pair<bool, off_t>> conflicts = {
        {read, kDeniesRead},
        {write, kDeniesWrite},
        {!(share & kShareRead), kOpenForRead},
        {!(share & kShareWrite), kOpenForWrite},
    };
    for (const auto& [relevant, marker] : conflicts) {
        if (relevant && held_by_other(fd, marker)) {
            release_markers(fd);
            return win_error::kSharingViolation;
        }
    }
    return win_error::kSuccess;
}

uint32_t check_delete_allowed(int folder, const std::string& name) {
    return held_at(folder, name, kDeniesDelete, 1) ? win_error::kSharingViolation : win_error::kSuccess;
}

uint32_t check_replace_allowed(int folder, const std::string& name) {
    static_assert(kOpenForWrite == kOpenForRead + 1);
    return held_at(folder, name, kOpenForRead, 2) ? win_error::kAccessDenied : win_error::kSuccess;
}

}  // namespace brindle
