#pragma once
// Stand-ins for the SDK's services in the offer tests: an in-memory HTTP
// client, a starter that records instead of starting, a callback recorder,
// and signed lists made with a key generated per test.

#include <atomic>
#include <condition_variable>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "offers/http_client.h"
#include "offers/installer_starter.h"
#include "offers/offer_install_run.h"
#include "offers/offer_list.h"
#include "offers/p256_signer.h"

namespace brindle::offers::testing {

inline std::vector<uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// Answers from a table of addresses. A download writes the body in chunks,
// reporting progress after each, and checks for cancellation between them.
class FakeHttpClient final : public HttpClient {
public:
    struct Answer {
        std::vector<uint8_t> body;
        std::string error;  // non-empty: the transfer fails with it
        bool hang = false;  // waits until cancelled (or the time-out passes)

        static Answer with(std::vector<uint8_t> body) { return {std::move(body), {}, false}; }
        static Answer failing(std::string error) { return {{}, std::move(error), false}; }
        static Answer hanging() { return {{}, {}, true}; }
    };

    void set(const std::string& url, Answer answer);
    std::vector<std::string> requests() const;
    // Transfers that have begun and that have returned.
    int begun() const { return begun_; }
    int returned() const { return returned_; }
    // Blocks until a transfer has begun (false after `limit`).
    bool wait_for_begun(int count, std::chrono::milliseconds limit);

    Expected<std::vector<uint8_t>> Get(std::string_view url, const HttpLimits& limits) override;
    Expected<void> Download(std::string_view url, const std::string& path, const HttpLimits& limits) override;

private:
    Expected<std::vector<uint8_t>> answer(std::string_view url, const HttpLimits& limits);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, Answer> answers_;
    std::vector<std::string> requests_;
    std::atomic<int> begun_{0};
    std::atomic<int> returned_{0};
};

class RecordingStarter final : public InstallerStarter {
public:
    struct Start {
        std::string path;
        std::vector<std::string> arguments;
        std::vector<uint8_t> content;  // the file as it was when started
    };
    Status start(const std::string& path, std::span<const uint8_t> program, const Sha256Digest& digest,
                 const std::vector<std::string>& arguments) override;
    std::vector<Start> starts() const;

private:
    mutable std::mutex mutex_;
    std::vector<Start> starts_;
};

struct CallbackCall {
    std::u16string status;
    uint32_t progress = 0;
    bool finish = false;
    bool operator==(const CallbackCall&) const = default;
};

class CallbackRecorder {
public:
    OfferCallback callback();
    std::vector<CallbackCall> calls() const;
    bool wait_for_finish(std::chrono::milliseconds limit);

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<CallbackCall> calls_;
};

// A fresh folder below the system's temporary folder, removed at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    std::string path() const;
    std::filesystem::path native() const { return folder_; }

private:
    std::filesystem::path folder_;
};

std::vector<uint8_t> read_whole(const std::filesystem::path& path);

// A list with two slides: the first with two check boxes, the second with
// one; installers at https://cdn.example/<n>.exe whose bodies are
// installer_body(n).
std::vector<uint8_t> installer_body(int n);
OfferList sample_list(int64_t expires);
std::vector<uint8_t> sign_list(const std::string& list_bytes, const P256KeyPair& key);
const P256KeyPair& test_key();
const P256KeyPair& other_key();

}  // namespace brindle::offers::testing
