#pragma once
// The few socket operations the loopback server needs, over POSIX sockets
// and Winsock alike. Sockets are non-blocking; every wait is bounded, so a
// silent or vanished peer never holds the server past its limits.

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "base/expected.h"

namespace brindle::offer_service {

#ifdef _WIN32
using NativeSocket = uintptr_t;
#else
using NativeSocket = int;
#endif

// Winsock's per-process start, counted by the system; a no-op elsewhere.
class SocketLibrary {
public:
    SocketLibrary();
    ~SocketLibrary();
    SocketLibrary(const SocketLibrary&) = delete;
    SocketLibrary& operator=(const SocketLibrary&) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_ = true;
};

class Socket {
public:
    enum class Wait { Ready, Timeout, Closed };

    Socket() = default;
    ~Socket();
    Socket(Socket&& other) noexcept;
    Socket& operator=(Socket&& other) noexcept;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // Listens on 127.0.0.1:`port`, or [::1]:`port` (0: a free port the
    // system picks).
    static Expected<Socket> ListenLoopback(uint16_t port, bool ipv6 = false);
    // A connection to 127.0.0.1:`port` (tests play the client with it).
    static Expected<Socket> ConnectLoopback(uint16_t port);
    uint16_t LocalPort() const;
    // A connection waiting on a listening socket, if there is one.
    Expected<Socket> Accept() const;

    // Whether something can be read (or the peer has gone) within `timeout`.
    Wait WaitReadable(std::chrono::milliseconds timeout) const;
    // Reads what is there: >0 bytes read, 0 the peer closed, -1 nothing yet,
    // -2 a failure.
    long Receive(char* buffer, size_t size) const;
    // Sends everything before `deadline`; false when the peer is gone or
    // too slow.
    bool SendAll(const char* data, size_t size, std::chrono::steady_clock::time_point deadline) const;
    // Tells the peer nothing more follows.
    void ShutdownSend() const;

private:
    explicit Socket(NativeSocket native) : native_(native), valid_(true) {}
    void Close();

    NativeSocket native_ = 0;
    bool valid_ = false;
};

}  // namespace brindle::offer_service
