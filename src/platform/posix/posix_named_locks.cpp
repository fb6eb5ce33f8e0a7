/*
 * Named locks on POSIX: `take` turns a lock name into a file name with `lock_file_name`, opens or
 * creates that file in the runtime folder, and tries `flock` without waiting. It returns a held
 * lock, an empty pointer when someone else holds it, or an error. Closing the descriptor in the
 * lock's destructor releases it.
 */
#include "platform/posix/posix_named_locks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "base/md5.h"
#include "base/text.h"
#include "platform/app_services.h"
#include "platform/posix/posix_errno.h"
#include "platform/posix/posix_runtime_folder.h"

namespace brindle {

namespace {

// The limit includes the "brindle-lock-" prefix; longer encodings switch to the digest form.
constexpr size_t kLongestEncodedName = 200;

bool is_plain(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
}

class PosixNamedLock final : public NamedLock {
public:
    explicit PosixNamedLock(int fd) : fd_(fd) {}
    // The file stays: removing it could let a second taker lock a new file
    // of the same name while a third still waits on the old one.
    ~PosixNamedLock() override { ::close(fd_); }

private:
    int fd_;
};

class PosixNamedLocks final : public NamedLocks {
public:
    Expected<std::unique_ptr<NamedLock>> take(std::u16string_view name) override {
        BRINDLE_TRY(std::string folder, posix_runtime_folder());
        std::string path = folder + "/" + lock_file_name(name);
        // O_NOFOLLOW makes the open fail when a link stands in place of the lock file.
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            int err = errno;
            return make_error("cannot open the lock file " + path, win_error_from_errno(err));
        }
        // EINTR retries the attempt; any other failure closes the descriptor before returning.
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            int err = errno;
            if (err == EINTR) continue;
            ::close(fd);
            // A busy lock is not an error: the caller gets an empty pointer.
            if (err == EWOULDBLOCK) return std::unique_ptr<NamedLock>();
            return make_error("cannot lock " + path, win_error_from_errno(err));
        }
        return std::unique_ptr<NamedLock>(std::make_unique<PosixNamedLock>(fd));
    }
};

}  // namespace

std::string lock_file_name(std::u16string_view name) {
    std::string utf8 = utf16_to_utf8(name);
    std::string encoded = "brindle-lock-";
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (unsigned char c : utf8) {
        if (is_plain(c)) {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            // Each byte becomes two hex digits, so "a b" becomes "brindle-lock-a%20b".
            encoded += kHex[c >> 4];
            encoded += kHex[c & 15];
        }
    }
    if (encoded.size() > kLongestEncodedName) {
        auto digest = md5({reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size()});
        encoded = "brindle-lock-md5-" + hex_upper(digest);
    }
    return encoded;
}

std::unique_ptr<NamedLocks> make_native_named_locks() { return std::make_unique<PosixNamedLocks>(); }

}  // namespace brindle
