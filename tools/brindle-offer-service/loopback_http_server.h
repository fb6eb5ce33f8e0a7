#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the transport's tests and the
// offer-service stand-in. It answers GET with files from a folder or from
// an in-memory table, one request per connection, on a thread of its own.
//
// It is bounded in every direction: it listens only on the loopback
// address, stops after a number of requests or a lifetime, gives each
// connection a time limit for its request, and never serves anything from
// outside its folder. Tests can make it hold connections without answering
// or answer late.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/expected.h"
#include "loopback_socket.h"
#include "served_folder.h"

namespace brindle::offer_service {

struct LoopbackServerOptions {
    // Files to serve (UTF-8); empty: only `files` and `redirects`.
    std::string folder;
    // Bodies by request path ("/offers.json"), looked up before the folder.
    std::map<std::string, std::vector<uint8_t>> files;
    // Request path → address answered with "302 Found" and a Location.
    std::map<std::string, std::string> redirects;
    uint16_t port = 0;  // 0: a free port the system picks
    bool ipv6 = false;  // listen on [::1] instead of 127.0.0.1
    uint32_t max_requests = 1000;
    std::chrono::milliseconds lifetime{10 * 60 * 1000};
    // A connection must deliver its request, and take its answer, within this.
    std::chrono::milliseconds connection_timeout{5000};
    // Waits this long after a request before answering.
    std::chrono::milliseconds delay{0};
    // Reads requests and never answers: holds each connection until the
    // client gives up or the server stops.
    bool never_answer = false;
};

class LoopbackHttpServer {
public:
    static Expected<std::unique_ptr<LoopbackHttpServer>> Start(LoopbackServerOptions options);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    uint16_t port() const { return port_; }
    // "http://127.0.0.1:PORT" (or "http://[::1]:PORT") followed by `path`.
    std::string Url(std::string_view path) const;

    // Ends the server: open connections are dropped, Wait returns.
    void Stop();
    // Until Stop, the request budget or the lifetime ends the server.
    void Wait();
    // The request targets received so far, in order.
    std::vector<std::string> Requests() const;

private:
    LoopbackHttpServer(LoopbackServerOptions options, std::optional<ServedFolder> folder);
    void Serve();
    void HandleConnection(const Socket& connection, std::chrono::steady_clock::time_point server_deadline);
    bool Respond(const Socket& connection, const std::string& target, std::chrono::steady_clock::time_point deadline);
    // Sleeps up to `duration`, waking early when the server stops.
    bool Pause(std::chrono::milliseconds duration);
    bool Stopping() const;

    LoopbackServerOptions options_;
    std::optional<ServedFolder> folder_;
    SocketLibrary sockets_;
    Socket listener_;
    uint16_t port_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool stop_ = false;
    bool finished_ = false;
    std::vector<std::string> requests_;
    std::thread thread_;
};

}  // namespace brindle::offer_service
