/*
 * Maps an errno value to the Windows error code that the backends report, one case per value; any
 * errno not listed becomes the general failure code.
 */
#include "platform/posix/posix_errno.h"

#include <cerrno>

#include "platform/win_error.h"

namespace brindle {

uint32_t win_error_from_errno(int err) {
    using namespace win_error;
    switch (err) {
        // Zero maps to success, so errno can be passed straight through after a call that did not
        // fail.
        case 0: return kSuccess;
        case ENOENT: return kFileNotFound;
        // Both mean that a name on the way could not be passed as a folder, so they share the
        // path-not-found code.
        case ENOTDIR:
        case ELOOP: return kPathNotFound;
        case EACCES:
        case EPERM:
        case EISDIR: return kAccessDenied;
        case EBUSY:
        case ETXTBSY: return kSharingViolation;
        case EAGAIN: return kLockViolation;
        case EEXIST: return kFileExists;
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return kDiskFull;
        case ENOTEMPTY: return kDirNotEmpty;
        case ENAMETOOLONG: return kFilenameTooLong;
        case EMFILE:
        case ENFILE: return kTooManyOpenFiles;
        case ENOMEM: return kNotEnoughMemory;
        case EBADF: return kInvalidHandle;
        case EXDEV: return kNotSameDevice;
        case EROFS: return kWriteProtect;
        case EIO: return kWriteFault;
        case EINVAL:
        case EOVERFLOW: return kInvalidParameter;
        case EILSEQ: return kInvalidName;
        case ENOTSUP: return kNotSupported;
        default: return kGenFailure;
    }
}

}  // namespace brindle
