#pragma once
// Where a response body goes while it arrives: memory or a file. Both
// system clients feed it chunk by chunk; it enforces the size limit, reports
// progress and removes a file whose transfer did not finish.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"
#include "offers/http_client.h"

namespace brindle::offers {

class HttpBodySink {
public:
    HttpBodySink(std::string_view url, const HttpLimits& limits) : url_(url), limits_(limits) {}
    // Creates or truncates `path` (UTF-8) to receive the body.
    Status OpenFile(const std::string& path);
    // Removes the file unless Finish succeeded.
    ~HttpBodySink();
    HttpBodySink(const HttpBodySink&) = delete;
    HttpBodySink& operator=(const HttpBodySink&) = delete;

    bool Cancelled() const;
    // The size the server announced; refused at once when over the limit.
    Status Announce(uint64_t total);
    Status Append(const uint8_t* data, size_t size);
    // Closes the file (flushing it); after this the file stays.
    Status Finish();

    std::vector<uint8_t> TakeBytes() { return std::move(bytes_); }
    uint64_t received() const { return received_; }

private:
    void CloseAndRemove();

    std::string url_;
    const HttpLimits& limits_;
    std::vector<uint8_t> bytes_;
    std::FILE* file_ = nullptr;
    std::string path_;
    uint64_t received_ = 0;
    uint64_t total_ = 0;
    bool finished_ = false;
};

}  // namespace brindle::offers
