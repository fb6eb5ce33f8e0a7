#include "platform/posix/posix_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "platform/file_error.h"
#include "platform/posix/posix_errno.h"
#include "platform/win_error.h"

namespace brindle {

namespace {

// Larger single transfers are split: the kernel moves at most about 2 GiB
// per call anyway.
constexpr size_t kMaxTransfer = size_t{1} << 30;

}  // namespace

PosixFile::PosixFile(int fd, std::u16string path, bool read, bool write)
    : fd_(fd), path_(std::move(path)), read_(read), write_(write) {}

PosixFile::~PosixFile() { ::close(fd_); }

Error PosixFile::failure(std::string_view action, uint32_t code) const { return file_error(action, path_, code); }

Expected<size_t> PosixFile::read(std::span<uint8_t> buffer) {
    if (!read_) return failure("read", win_error::kAccessDenied);
    size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t n = ::read(fd_, buffer.data() + done, std::min(buffer.size() - done, kMaxTransfer));
        if (n < 0) {
            if (errno == EINTR) continue;
            return failure("read", errno == EIO ? win_error::kReadFault : win_error_from_errno(errno));
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

Status PosixFile::write(std::span<const uint8_t> data) {
    if (!write_) return failure("write", win_error::kAccessDenied);
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd_, data.data() + done, std::min(data.size() - done, kMaxTransfer));
        if (n < 0) {
            if (errno == EINTR) continue;
            return failure("write", win_error_from_errno(errno));
        }
        // A write that moves nothing without an error means no room.
        if (n == 0) return failure("write", win_error::kDiskFull);
        done += static_cast<size_t>(n);
    }
    return {};
}

Expected<uint64_t> PosixFile::seek(int64_t offset, SeekFrom from) {
    if (from == SeekFrom::Begin && offset < 0) return failure("seek in", win_error::kNegativeSeek);
    const int whence = from == SeekFrom::Begin ? SEEK_SET : from == SeekFrom::Current ? SEEK_CUR : SEEK_END;
    const off_t position = ::lseek(fd_, static_cast<off_t>(offset), whence);
    if (position < 0) {
        // lseek reports a position before the start as EINVAL.
        const uint32_t code = errno == EINVAL && offset < 0 ? win_error::kNegativeSeek : win_error_from_errno(errno);
        return failure("seek in", code);
    }
    return static_cast<uint64_t>(position);
}

Expected<uint64_t> PosixFile::size() {
    struct stat info {};
    if (::fstat(fd_, &info) != 0) return failure("get the size of", win_error_from_errno(errno));
    return static_cast<uint64_t>(info.st_size);
}

Status PosixFile::set_size(uint64_t size) {
    if (!write_) return failure("resize", win_error::kAccessDenied);
    if (size > static_cast<uint64_t>(std::numeric_limits<off_t>::max()))
        return failure("resize", win_error::kInvalidParameter);
    while (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
        if (errno != EINTR) return failure("resize", win_error_from_errno(errno));
    }
    return {};
}

Expected<uint64_t> PosixFile::copy_from(File& source, uint64_t size) {
    auto* from = dynamic_cast<PosixFile*>(&source);
    if (from == nullptr || !from->read_ || !write_) return File::copy_from(source, size);
    for (;;) {
        const ssize_t n = ::copy_file_range(from->fd_, nullptr, fd_, nullptr,
                                            static_cast<size_t>(std::min<uint64_t>(size, kMaxTransfer)), 0);
        if (n >= 0) return static_cast<uint64_t>(n);
        if (errno == EINTR) continue;
        // Across file systems on older kernels, or a file system that
        // cannot: the caller copies through memory.
        if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)
            return File::copy_from(source, size);
        return failure(errno == EIO ? "read" : "write",
                       errno == ENOSPC ? win_error::kDiskFull : win_error_from_errno(errno));
    }
}

void PosixFile::start_flush() {
    // Only where the call exists and the file was written; any failure
    // shows at the flush that follows.
    if (write_) (void)::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
}

void PosixFile::write_out(uint64_t offset, uint64_t length, bool wait) {
    if (length == 0 || offset > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) return;
    const uint64_t room = static_cast<uint64_t>(std::numeric_limits<off_t>::max()) - offset;
    // Waiting before as well: pages already being written when the call
    // came are waited for too, not only those it starts.
    const unsigned flags = wait ? SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER
                                : SYNC_FILE_RANGE_WRITE;
    // Any failure shows at the flush that follows.
    (void)::sync_file_range(fd_, static_cast<off_t>(offset), static_cast<off_t>(std::min(length, room)), flags);
}

Status PosixFile::flush() {
    if (!write_) return failure("flush", win_error::kAccessDenied);
    if (::fsync(fd_) != 0) return failure("flush", win_error_from_errno(errno));
    return {};
}

}  // namespace brindle
