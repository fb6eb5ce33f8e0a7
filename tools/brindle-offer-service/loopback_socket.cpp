/*
 * Puts Windows and POSIX sockets behind one interface; small helpers hide the differences in
 * polling, error codes, closing and non-blocking mode. Socket owns one native handle, and moving a
 * Socket passes that ownership on. Each socket that ListenLoopback, ConnectLoopback or Accept
 * returns is non-blocking, so Receive and SendAll return at once and waiting happens only in
 * WaitReadable and in the poll inside SendAll. SocketLibrary starts and ends Winsock on Windows;
 * elsewhere its constructor and destructor do nothing.
 */
#include "loopback_socket.h"

#include <algorithm>
#include <string>
#include <utility>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace brindle::offer_service {
namespace {

#ifdef _WIN32
using PollFd = WSAPOLLFD;
int poll_one(PollFd* fd, int timeout_ms) { return WSAPoll(fd, 1, timeout_ms); }
bool would_block() { return WSAGetLastError() == WSAEWOULDBLOCK; }
int last_error() { return WSAGetLastError(); }
constexpr int kSendFlags = 0;
void close_native(NativeSocket s) { closesocket(static_cast<SOCKET>(s)); }
bool set_non_blocking(NativeSocket s) {
    u_long on = 1;
    return ioctlsocket(static_cast<SOCKET>(s), FIONBIO, &on) == 0;
}
bool invalid(NativeSocket s) { return static_cast<SOCKET>(s) == INVALID_SOCKET; }
#else
using PollFd = pollfd;
int poll_one(PollFd* fd, int timeout_ms) { return ::poll(fd, 1, timeout_ms); }
// EINTR counts as would-block, so an interrupted call is retried instead of being treated as a
// failure.
bool would_block() { return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR; }
int last_error() { return errno; }
// A peer that went away must not end the process with SIGPIPE.
constexpr int kSendFlags = MSG_NOSIGNAL;
void close_native(NativeSocket s) { ::close(s); }
bool set_non_blocking(NativeSocket s) {
    int flags = fcntl(s, F_GETFL, 0);
    return flags >= 0 && fcntl(s, F_SETFL, flags | O_NONBLOCK) == 0;
}
bool invalid(NativeSocket s) { return s < 0; }
#endif

// Keeps poll's int timeout between 0 and 60 s. A negative duration becomes 0, which checks without
// waiting.
int clamp_ms(std::chrono::milliseconds timeout) {
    return static_cast<int>(std::clamp<long long>(timeout.count(), 0, 60'000));
}

// Appends the platform's last error code to the message, so it must be called right after the call
// that failed.
Error socket_error(std::string what) { return make_error(what + " (socket error " + std::to_string(last_error()) + ")"); }

}  // namespace

SocketLibrary::SocketLibrary() {
#ifdef _WIN32
    WSADATA data;
    // Requests Winsock version 2.2. ok_ records success so that the destructor calls WSACleanup
    // only after a successful start.
    ok_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
#endif
}

SocketLibrary::~SocketLibrary() {
#ifdef _WIN32
    if (ok_) WSACleanup();
#endif
}

Socket::~Socket() { Close(); }

// The handle value is copied, but only valid_ decides ownership. Taking valid_ from `other` leaves
// that socket unable to close the handle.
Socket::Socket(Socket&& other) noexcept : native_(other.native_), valid_(std::exchange(other.valid_, false)) {}

Socket& Socket::operator=(Socket&& other) noexcept {
    if (this != &other) {
        // Closes this socket's own handle first so that it does not leak. The self check stops a
        // self-move from closing the handle it would keep.
        Close();
        native_ = other.native_;
        valid_ = std::exchange(other.valid_, false);
    }
    return *this;
}

void Socket::Close() {
    if (valid_) close_native(native_);
    valid_ = false;
}

Expected<Socket> Socket::ListenLoopback(uint16_t port, bool ipv6) {
    const std::string where = ipv6 ? "[::1]:" + std::to_string(port) : "127.0.0.1:" + std::to_string(port);
    NativeSocket raw = static_cast<NativeSocket>(::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM, IPPROTO_TCP));
    if (invalid(raw)) return socket_error("cannot create a socket for " + where);
    // Wrapped at once so that every error return below closes the new handle.
    Socket s(raw);
    int bound;
    if (ipv6) {
        sockaddr_in6 addr{};
        addr.sin6_family = AF_INET6;
        addr.sin6_port = htons(port);
        addr.sin6_addr = in6addr_loopback;
        bound = ::bind(s.native_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    } else {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bound = ::bind(s.native_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    }
    // Allows a backlog of up to 16 pending connections.
    if (bound != 0 || ::listen(s.native_, 16) != 0) return socket_error("cannot listen on " + where);
    // A non-blocking listener lets Accept fail instead of stalling if a connection that polled as
    // ready is gone by the time it is accepted.
    if (!set_non_blocking(s.native_)) return socket_error("cannot make the listening socket non-blocking");
    return s;
}

Expected<Socket> Socket::ConnectLoopback(uint16_t port) {
    NativeSocket raw = static_cast<NativeSocket>(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    if (invalid(raw)) return socket_error("cannot create a socket");
    Socket s(raw);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The connect itself blocks; the connection becomes non-blocking only afterwards. Only IPv4 is
    // used here.
    if (::connect(s.native_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        return socket_error("cannot connect to 127.0.0.1:" + std::to_string(port));
    }
    if (!set_non_blocking(s.native_)) return socket_error("cannot make a connection non-blocking");
    return s;
}

uint16_t Socket::LocalPort() const {
    sockaddr_storage addr{};
    socklen_t size = sizeof addr;
    // Returns 0 on failure. The stored address family decides which address layout the port is
    // read from.
    if (::getsockname(native_, reinterpret_cast<sockaddr*>(&addr), &size) != 0) return 0;
    if (addr.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6*>(&addr)->sin6_port);
    return ntohs(reinterpret_cast<const sockaddr_in*>(&addr)->sin_port);
}

Expected<Socket> Socket::Accept() const {
    NativeSocket raw = static_cast<NativeSocket>(::accept(native_, nullptr, nullptr));
    if (invalid(raw)) return socket_error("no connection to accept");
    Socket s(raw);
    // Each accepted connection is made non-blocking here instead of relying on what it inherits
    // from the listener.
    if (!set_non_blocking(s.native_)) return socket_error("cannot make a connection non-blocking");
    return s;
}

Socket::Wait Socket::WaitReadable(std::chrono::milliseconds timeout) const {
    PollFd fd{};
    fd.fd = native_;
    fd.events = POLLIN;
    int n = poll_one(&fd, clamp_ms(timeout));
    if (n == 0) return Wait::Timeout;
    if (n < 0) return would_block() ? Wait::Timeout : Wait::Closed;
    // POLLHUP counts as ready, so the caller's next Receive returns 0 and sees the close. POLLERR
    // or POLLNVAL alone give Closed, and an interrupted poll gives Timeout.
    if (fd.revents & (POLLIN | POLLHUP)) return Wait::Ready;
    return Wait::Closed;
}

long Socket::Receive(char* buffer, size_t size) const {
    // Each call reads at most 1 MiB so the length fits recv's int argument. It returns the bytes
    // read, 0 when the peer has closed, -1 when nothing is available yet and -2 on an error.
    auto n = ::recv(native_, buffer, static_cast<int>(std::min<size_t>(size, 1 << 20)), 0);
    if (n > 0) return static_cast<long>(n);
    if (n == 0) return 0;
    return would_block() ? -1 : -2;
}

bool Socket::SendAll(const char* data, size_t size, std::chrono::steady_clock::time_point deadline) const {
    while (size > 0) {
        // Sends in pieces of up to 64 KiB. After a would-block it polls for writability in slices
        // of at most 100 ms until the deadline, so a stalled reader costs at most the deadline.
        // Returns false on a hard error or when time runs out with bytes still unsent.
        auto chunk = static_cast<int>(std::min<size_t>(size, 64 * 1024));
        auto n = ::send(native_, data, chunk, kSendFlags);
        if (n > 0) {
            data += n;
            size -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && !would_block()) return false;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        PollFd fd{};
        fd.fd = native_;
        fd.events = POLLOUT;
        if (poll_one(&fd, clamp_ms(std::min(left, std::chrono::milliseconds(100)))) < 0 && !would_block()) return false;
    }
    return true;
}

// Half-closes the connection: the peer reads end of data, while this side can still read what the
// peer sends.
void Socket::ShutdownSend() const {
#ifdef _WIN32
    ::shutdown(static_cast<SOCKET>(native_), SD_SEND);
#else
    ::shutdown(native_, SHUT_WR);
#endif
}

}  // namespace brindle::offer_service
