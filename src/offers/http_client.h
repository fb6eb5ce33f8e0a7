#pragma once
// Fetching from the offer service: one interface over the system's HTTP
// stack (libcurl on Linux, WinHTTP on Windows). HTTPS only, with the
// server's certificate checked against the system's trust store; plain
// HTTP is refused except to loopback addresses (127.0.0.0/8, ::1,
// "localhost"), which the tests and a local offer service use.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"

namespace brindle::offers {

struct HttpLimits {
    // The whole transfer, connection included, gives up after this.
    std::chrono::milliseconds timeout{30000};
    // A body larger than this is refused (and a download stopped).
    uint64_t max_bytes = 64ull * 1024 * 1024;
    // Checked between chunks; when it becomes true the transfer stops with
    // an error. May be null.
    const std::atomic<bool>* cancelled = nullptr;
    // Bytes received so far and the announced total (0 when unknown),
    // called on the transferring thread. May be empty.
    std::function<void(uint64_t received, uint64_t total)> progress;
};

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // GET `url` into memory. Fails for a status other than 200, a refused
    // address, a certificate that does not verify, a time-out, a body over
    // the limit, or cancellation; the message names the address.
    virtual Expected<std::vector<uint8_t>> Get(std::string_view url, const HttpLimits& limits) = 0;
    // GET `url` into the file `path` (created or truncated; native path in
    // UTF-8). A failed transfer removes the partial file.
    virtual Expected<void> Download(std::string_view url, const std::string& path, const HttpLimits& limits) = 0;
};

// Whether `url` may be fetched at all: "https://…" anywhere, "http://…"
// only to a loopback host. The error says why not.
Expected<void> CheckUrlAllowed(std::string_view url);

// The system's client (libcurl / WinHTTP). Thread-safe: each call is its own
// transfer, so worker threads may share one client.
std::unique_ptr<HttpClient> MakeSystemHttpClient();

}  // namespace brindle::offers
