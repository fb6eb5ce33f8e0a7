#pragma once
// A TLS server on 127.0.0.1 with a freshly made self-signed certificate
// (valid for 127.0.0.1 and localhost, so only its issuer is wrong), for
// showing that the client refuses certificates it cannot verify. It answers
// a completed handshake with "200 OK" and counts such handshakes. POSIX and
// OpenSSL only.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace brindle::offers::testing {

class LoopbackTlsServer {
public:
    // Null when OpenSSL or the socket could not be set up; `why` says why.
    static std::unique_ptr<LoopbackTlsServer> Start(std::string& why);
    ~LoopbackTlsServer();

    uint16_t port() const { return port_; }
    int completed_handshakes() const { return completed_.load(); }

private:
    LoopbackTlsServer() = default;
    void Serve();

    void* ctx_ = nullptr;  // SSL_CTX
    int listener_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> completed_{0};
    std::thread thread_;
};

}  // namespace brindle::offers::testing
