/*
 * Reads the settings file from a given folder on POSIX. It opens the file once, without following
 * links or blocking, then calls fstat on that same descriptor. It requires a regular file whose
 * owner and write bits pass offer_settings_file_refusal and whose size is within
 * kMaxOfferSettingsFileBytes, and the read loop enforces the same cap again. A missing file yields
 * an empty optional, and every other problem becomes an error that names the path.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/text.h"
#include "offers/offer_settings.h"
#include "offers/offer_settings_file.h"

namespace brindle::offers {

namespace {

// Closes the descriptor on each return path of read_offer_settings_file; copying is deleted so the
// descriptor is closed exactly once.
class FileCloser {
public:
    explicit FileCloser(int fd) : fd_(fd) {}
    ~FileCloser() { ::close(fd_); }
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;

private:
    int fd_;
};

}  // namespace

// The owner is checked before the mode, so a file failing both reports only the owner. Example:
// owner 1001 with user 1000 is refused, while owner 0 passes for any user.
std::string offer_settings_file_refusal(uint32_t owner, uint32_t mode, uint32_t user) {
    if (owner != user && owner != 0)
        return "it belongs to user " + std::to_string(owner) + ", neither to this user nor to root";
    if ((mode & (S_IWGRP | S_IWOTH)) != 0) {
        char octal[8];
        // The mask drops the file-type bits, so st_mode 0100664 prints as 0664; four octal digits
        // plus the terminator fit in the eight bytes.
        std::snprintf(octal, sizeof octal, "%04o", static_cast<unsigned>(mode & 07777));
        return std::string("others can write it (mode ") + octal + ")";
    }
    return {};
}

Expected<std::optional<std::vector<uint8_t>>> read_offer_settings_file(std::u16string_view folder) {
    const std::string path = utf16_to_utf8(folder) + "/" + utf16_to_utf8(kOfferSettingsFileName);
    // Opened once, then checked and read through the same descriptor: the
    // name cannot be swapped for another file in between. Never through a
    // link, and never blocking on a pipe planted under the name.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT) return std::optional<std::vector<uint8_t>>();
        // With O_NOFOLLOW, open fails with ELOOP when the final name is a symbolic link, which is
        // why ELOOP alone gets the link message.
        if (err == ELOOP) return make_error(path + " is refused: it is a link");
        return make_error(path + " cannot be read: " + std::strerror(err));
    }
    FileCloser closer(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0) return make_error(path + " cannot be read: " + std::strerror(errno));
    if (!S_ISREG(info.st_mode)) return make_error(path + " is refused: it is not a plain file");
    if (const std::string refusal = offer_settings_file_refusal(info.st_uid, info.st_mode, ::getuid());
        !refusal.empty()) {
        return make_error(path + " is refused: " + refusal);
    }
    // The fstat size only screens early; the file can still grow after fstat, so the read loop
    // checks the cap again on the bytes actually read.
    if (static_cast<uint64_t>(info.st_size) > kMaxOfferSettingsFileBytes)
        return make_error(path + " is refused: it is larger than " + std::to_string(kMaxOfferSettingsFileBytes) +
                          " bytes");
    std::vector<uint8_t> bytes;
    uint8_t buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal is retried rather than reported as an error.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return make_error(path + " cannot be read: " + std::strerror(errno));
        if (got == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + got);
        // Example: with the 65536-byte cap, sixteen full 4096-byte reads reach exactly the cap and
        // pass; a single further byte refuses the file.
        if (bytes.size() > kMaxOfferSettingsFileBytes)
            return make_error(path + " is refused: it is larger than " + std::to_string(kMaxOfferSettingsFileBytes) +
                              " bytes");
    }
    return std::optional<std::vector<uint8_t>>(std::move(bytes));
}

}  // namespace brindle::offers
