/*
 * Window messages over Unix-domain stream sockets. listen binds a socket whose file name comes
 * from digests of the class and window name, sets it to mode 0600, and returns a SocketInbox. The
 * inbox accepts connections only from peers running as our user, reads them without blocking, and
 * cuts their bytes into fixed-size messages for a queue that poll and wait drain. A sender finds
 * the socket by exact name, or by class prefix when the window name is empty. It connects, checks
 * the peer's user, writes one encoded message and closes.
 */
#include "platform/posix/posix_window_messages.h"

#include <dirent.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <vector>

#include "base/md5.h"
#include "base/text.h"
#include "platform/app_services.h"
#include "platform/posix/posix_errno.h"
#include "platform/posix/posix_runtime_folder.h"
#include "platform/win_error.h"
#include "platform/window_message_bytes.h"

namespace brindle {

namespace {

// More connections than any hand-off needs at once; further ones wait in
// the backlog until these are read.
constexpr size_t kMostConnections = 32;
// Messages kept unread at most; a sender flooding the window is cut off.
constexpr size_t kMostQueued = 4096;

// Joins folder and file name into a socket address. The size check keeps room for the terminating
// NUL, which the memcpy copies as the path's size + 1 bytes; a longer path would not fit sun_path.
Expected<sockaddr_un> socket_address(const std::string& folder, const std::string& file_name) {
    std::string path = folder + "/" + file_name;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        return make_error("the socket path is too long: " + path, win_error::kFilenameTooLong);
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

// A failure to find the runtime folder is passed on as the error.
Expected<sockaddr_un> socket_address(std::u16string_view class_name, std::u16string_view window_name) {
    BRINDLE_TRY(std::string folder, posix_runtime_folder());
    return socket_address(folder, message_socket_name(class_name, window_name));
}

// A connection to the window's socket that runs as our user, or -1.
int connect_to(const sockaddr_un& address) {
    // This socket stays blocking, unlike the listener's, so connect completes before the
    // credential check. A connect interrupted by a signal is retried.
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int connected;
    do {
        connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (connected != 0 && errno == EINTR);
    if (connected != 0 || !peer_is_user(fd, ::getuid())) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Owns the listening descriptor and every accepted connection. The device and inode recorded at
// listen time let the destructor tell its own socket file from a replacement.
class SocketInbox final : public MessageInbox {
public:
    SocketInbox(int listener, std::string path, dev_t device, ino_t inode)
        : listener_(listener), path_(std::move(path)), device_(device), inode_(inode) {}

    // Messages still in the queue or half-read in a connection are dropped here.
    ~SocketInbox() override {
        for (auto& connection : connections_) ::close(connection.fd);
        // Only our own socket file is removed: a later listener of the same
        // window may have replaced it.
        struct stat info {};
        if (::lstat(path_.c_str(), &info) == 0 && info.st_dev == device_ && info.st_ino == inode_) {
            ::unlink(path_.c_str());
        }
        ::close(listener_);
    }

    // Never blocks: it pumps once and hands out the oldest queued message, first in, first out.
    std::optional<WindowMessage> poll() override {
        pump();
        if (queue_.empty()) return std::nullopt;
        WindowMessage message = queue_.front();
        queue_.pop_front();
        return message;
    }

    // Waits at most `ms` for activity and pumps once afterwards; the caller must still poll for
    // the message. The listener is watched only while connections are below the cap, because
    // otherwise a waiting connection would wake poll at once and never be accepted. poll takes an
    // int, and a negative one means "forever", so the wait is capped: 0xFFFFFFFF becomes
    // 0x7FFFFFFF.
    void wait(uint32_t ms) override {
        pump();
        if (!queue_.empty()) return;
        std::vector<pollfd> watched;
        if (connections_.size() < kMostConnections) watched.push_back(pollfd{listener_, POLLIN, 0});
        for (const auto& connection : connections_) watched.push_back(pollfd{connection.fd, POLLIN, 0});
        int timeout = ms > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(ms);
        if (::poll(watched.data(), watched.size(), timeout) > 0) pump();
    }

private:
    // `pending` holds the bytes of a message that has only partly arrived, between reads.
    struct Connection {
        int fd;
        std::vector<uint8_t> pending;
    };

    // Accepts first, so a sender that connected and wrote before this call is read in the same
    // pump. `i` advances only when the connection stays, because erase shifts the next one into
    // slot i.
    void pump() {
        accept_waiting();
        for (size_t i = 0; i < connections_.size();) {
            if (read_from(connections_[i])) {
                ++i;
            } else {
                ::close(connections_[i].fd);
                connections_.erase(connections_.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
    }

    // The listener was made non-blocking in listen, so this loop ends at EAGAIN. Accepted sockets
    // are non-blocking too, so read_from stops when they run dry. Past the cap, further
    // connections wait in the listen backlog.
    void accept_waiting() {
        while (connections_.size() < kMostConnections) {
            int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED) continue;
                return;
            }
            // Messages start installations: only our own user may send them.
            if (!peer_is_user(fd, ::getuid())) {
                ::close(fd);
                continue;
            }
            connections_.push_back(Connection{fd, {}});
        }
    }

    // Reads what arrived; false when the sender is done (or broken).
    bool read_from(Connection& connection) {
        // Reads until the socket would block, which returns true and keeps the connection. End of
        // stream, a read error or a full queue returns false, and pump then closes the connection.
        // With 20-byte messages, 50 pending bytes decode two messages and keep 10. Bytes that do
        // not decode are consumed and skipped.
        uint8_t buffer[256];
        for (;;) {
            ssize_t got = ::recv(connection.fd, buffer, sizeof buffer, 0);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
            if (got == 0) return false;  // a cut-off message at the end is dropped
            if (queue_.size() >= kMostQueued) return false;
            connection.pending.insert(connection.pending.end(), buffer, buffer + got);
            size_t used = 0;
            while (connection.pending.size() - used >= kWindowMessageSize) {
                auto message = decode_window_message(
                    std::span<const uint8_t>(connection.pending).subspan(used, kWindowMessageSize));
                if (message) queue_.push_back(*message);
                used += kWindowMessageSize;
            }
            connection.pending.erase(connection.pending.begin(),
                                     connection.pending.begin() + static_cast<std::ptrdiff_t>(used));
        }
    }

    // `path_` is the socket file's path; `device_` and `inode_` identify that file as it was at
    // listen time.
    int listener_;
    std::string path_;
    dev_t device_;
    ino_t inode_;
    std::vector<Connection> connections_;
    std::deque<WindowMessage> queue_;
};

// The sending and listening side of window messages. It holds no state; every call works on the
// socket files themselves.
class SocketWindowMessages final : public WindowMessages {
public:
    // The from_lower_rights list is ignored. When the address is in use, one retry follows, but
    // only if the old file proved to be a dead socket of ours. Otherwise EADDRINUSE becomes
    // kAlreadyExists.
    Expected<std::unique_ptr<MessageInbox>> listen(std::u16string_view class_name,
                                                   std::u16string_view window_name,
                                                   std::span<const uint32_t> /*from_lower_rights*/ = {}) override {
        BRINDLE_TRY(sockaddr_un address, socket_address(class_name, window_name));
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) return socket_error("cannot create a socket", errno);
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            int err = errno;
            if (err != EADDRINUSE || !remove_stale_socket(address)) {
                ::close(fd);
                if (err == EADDRINUSE) {
                    return make_error("a window of this class and name already listens", win_error::kAlreadyExists);
                }
                return socket_error("cannot bind the window's socket", err);
            }
            if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
                err = errno;
                ::close(fd);
                return socket_error("cannot bind the window's socket", err);
            }
        }
        // After chmod, lstat records the file's identity for the inbox's destructor. Any failure
        // at this point unlinks the freshly bound file, so no listener-less socket is left behind.
        struct stat info {};
        if (::chmod(address.sun_path, 0600) != 0 || ::lstat(address.sun_path, &info) != 0 ||
            ::listen(fd, 64) != 0) {
            int err = errno;
            ::unlink(address.sun_path);
            ::close(fd);
            return socket_error("cannot listen on the window's socket", err);
        }
        return std::unique_ptr<MessageInbox>(
            std::make_unique<SocketInbox>(fd, std::string(address.sun_path), info.st_dev, info.st_ino));
    }

    // True only when a listener accepts the connection and runs as our user. The listener then
    // sees a connection that ends with no message.
    bool exists(std::u16string_view class_name, std::u16string_view window_name) override {
        int fd = connect_to_window(class_name, window_name);
        if (fd < 0) return false;
        ::close(fd);
        return true;
    }

    // MSG_NOSIGNAL turns a listener that closed mid-write into an EPIPE error rather than a
    // SIGPIPE. The loop covers partial writes.
    Status send(std::u16string_view class_name, std::u16string_view window_name,
                const WindowMessage& message) override {
        int fd = connect_to_window(class_name, window_name);
        if (fd < 0) {
            return make_error("no window of class " + utf16_to_utf8(class_name) + " named " +
                                  utf16_to_utf8(window_name),
                              win_error::kFileNotFound);
        }
        auto bytes = encode_window_message(message);
        size_t sent = 0;
        while (sent < bytes.size()) {
            ssize_t put = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) {
                int err = errno;
                ::close(fd);
                return socket_error("cannot send the message", err);
            }
            sent += static_cast<size_t>(put);
        }
        ::close(fd);
        return {};
    }

private:
    // A connection to the window meant; with an empty name, to the first
    // listening window of the class. -1 when there is none.
    static int connect_to_window(std::u16string_view class_name, std::u16string_view window_name) {
        // With an empty window name, the folder is scanned for the class prefix. readdir order is
        // unspecified, so "first" means the first entry found that accepts a same-user connection.
        // Stale or foreign files fail connect_to and are skipped.
        auto folder = posix_runtime_folder();
        if (!folder) return -1;
        if (!window_name.empty()) {
            auto address = socket_address(*folder, message_socket_name(class_name, window_name));
            return address ? connect_to(*address) : -1;
        }
        const std::string prefix = message_socket_class_prefix(class_name);
        std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder->c_str()), ::closedir);
        if (!listing) return -1;
        while (const dirent* entry = ::readdir(listing.get())) {
            if (std::string_view(entry->d_name).substr(0, prefix.size()) != prefix) continue;
            auto address = socket_address(*folder, entry->d_name);
            if (!address) continue;
            if (int fd = connect_to(*address); fd >= 0) return fd;
        }
        return -1;
    }

    // Keeps the errno text in the message and maps the errno to a Windows-style code.
    static Error socket_error(const std::string& what, int err) {
        return make_error(what + ": " + std::strerror(err), win_error_from_errno(err));
    }

    // A socket left by a listener that ended without removing it (a crash)
    // refuses connections; it is ours to remove. Anything else stays.
    static bool remove_stale_socket(const sockaddr_un& address) {
        // Only a socket file owned by our user is considered. If connecting to it is refused, no
        // one listens there and it is unlinked; a file that accepts stays, and listen reports
        // kAlreadyExists.
        struct stat info {};
        if (::lstat(address.sun_path, &info) != 0 || !S_ISSOCK(info.st_mode) || info.st_uid != ::getuid()) {
            return false;
        }
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        bool refused = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
                       errno == ECONNREFUSED;
        ::close(fd);
        return refused && ::unlink(address.sun_path) == 0;
    }
};

}  // namespace

// "bw-", the hex of the first 8 bytes of the MD5 digest of the class name in UTF-8, and "-". Every
// window of a class therefore shares this prefix.
std::string message_socket_class_prefix(std::u16string_view class_name) {
    const std::string key = utf16_to_utf8(class_name);
    auto digest = md5({reinterpret_cast<const uint8_t*>(key.data()), key.size()});
    return "bw-" + hex_upper(std::span<const uint8_t>(digest).first(8)) + "-";
}

// The NUL separator keeps class "ab" with name "c" apart from class "a" with name "bc", which
// would otherwise hash the same text "abc".
std::string message_socket_name(std::u16string_view class_name, std::u16string_view window_name) {
    std::string key = utf16_to_utf8(class_name);
    key += '\0';
    key += utf16_to_utf8(window_name);
    auto digest = md5({reinterpret_cast<const uint8_t*>(key.data()), key.size()});
    return message_socket_class_prefix(class_name) + hex_upper(digest);
}

// Uses SO_PEERCRED on the connected socket. A failed call, or a reply of unexpected size, counts
// as another user.
bool peer_is_user(int fd, uid_t uid) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials) {
        return false;
    }
    return credentials.uid == uid;
}

// Each call returns a new, stateless instance.
std::unique_ptr<WindowMessages> make_native_window_messages() { return std::make_unique<SocketWindowMessages>(); }

}  // namespace brindle
