// The system's HTTP client (libcurl or WinHTTP) against loopback servers
// that the tests start and stop themselves.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <iterator>
#include <thread>

#include "loopback_http_server.h"
#include "offers/http_client.h"
#include "served_folder.h"
#ifndef _WIN32
#include "offers/loopback_tls_server.h"
#endif

namespace brindle::offers {
namespace {

using offer_service::LoopbackHttpServer;
using offer_service::LoopbackServerOptions;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Deterministic bytes that catch misplaced or dropped pieces. i*7 passes through all 256 values
// because 7 is odd, and i/251 shifts that cycle every 251 bytes so the data does not repeat every
// 256. For example, i=1 gives 7 and i=251 gives (1757+1)&0xff = 222.
std::vector<uint8_t> pattern(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i * 7 + i / 251) & 0xff);
    return bytes;
}

bool contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// Each test gets its own client and its own temporary folder, named after the test plus a random
// number, so tests that run side by side or are repeated don't share files.
class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("brindle-http-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                  std::to_string(std::random_device{}()));
        // Empties a leftover folder that happens to have the same name.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        // The server is stopped before the folder is deleted, because a server may serve files
        // from it.
        server_.reset();
        std::error_code ec;
        // The error_code overload keeps a failed cleanup from throwing in TearDown.
        std::filesystem::remove_all(folder_, ec);
    }

    LoopbackHttpServer& Serve(LoopbackServerOptions options) {
        // Every server started here gets a 60 second lifetime, whatever the caller set.
        options.lifetime = 60s;
        auto started = LoopbackHttpServer::Start(std::move(options));
        EXPECT_TRUE(started) << (started ? "" : started.error().message);
        server_ = std::move(*started);
        return *server_;
    }

    // Gives a UTF-8 path inside the test's folder, the form Download takes.
    std::string Target(const char* name) const { return offer_service::PathToUtf8(folder_ / name); }

    std::unique_ptr<HttpClient> client_ = MakeSystemHttpClient();
    std::unique_ptr<LoopbackHttpServer> server_;
    std::filesystem::path folder_;
};

TEST_F(HttpClientTest, GetAndDownloadDeliverTheBodyWithProgress) {
    // The odd size makes a truncated or padded body show up in the comparison.
    const std::vector<uint8_t> body = pattern(300 * 1024 + 17);
    LoopbackServerOptions options;
    options.files["/offers/list.json"] = body;
    options.files["/empty"] = {};
    LoopbackHttpServer& server = Serve(options);

    uint64_t last_received = 0;
    uint64_t last_total = 0;
    bool monotonic = true;
    HttpLimits limits;
    // Records each progress report. received must never decrease, and the last report must give
    // the full body size as both received and total.
    limits.progress = [&](uint64_t received, uint64_t total) {
        monotonic = monotonic && received >= last_received;
        last_received = received;
        last_total = total;
    };
    auto got = client_->Get(server.Url("/offers/list.json"), limits);
    ASSERT_TRUE(got) << got.error().message;
    EXPECT_EQ(*got, body);
    EXPECT_TRUE(monotonic);
    EXPECT_EQ(last_received, body.size());
    EXPECT_EQ(last_total, body.size());

    // The server serves "/empty" despite the query. An empty body must count as success, not as an
    // error.
    auto empty = client_->Get(server.Url("/empty?x=1"), {});
    ASSERT_TRUE(empty) << empty.error().message;
    EXPECT_TRUE(empty->empty());

    const std::string path = Target("setup.exe");
    // The target already holds other content; the later whole-file comparison shows Download
    // replaced it completely.
    std::ofstream(offer_service::PathFromUtf8(path)) << "older and longer content that must be replaced entirely";
    auto saved = client_->Download(server.Url("/offers/list.json"), path, {});
    ASSERT_TRUE(saved) << saved.error().message;
    std::ifstream in(offer_service::PathFromUtf8(path), std::ios::binary);
    std::vector<uint8_t> on_disk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(on_disk, body);
}

// For each failing case, both Get and Download must report the URL and the reason, and Download
// must leave no file at the target.
TEST_F(HttpClientTest, FailuresNameTheAddressAndLeaveNoFile) {
    LoopbackServerOptions options;
    options.files["/big"] = pattern(200 * 1024);
    options.files["/target"] = pattern(10);
    // A redirect is not followed, not even to an allowed address.
    options.redirects["/moved"] = "/target";
    options.redirects["/away"] = "http://offers.example.com/list.json";
    LoopbackHttpServer& server = Serve(options);

    // Cases: a missing path gives 404. Both redirects give 302, because they are not followed.
    // Limits of 100 KiB and of one byte under the 200 KiB body both stop the transfer.
    const struct {
        const char* path;
        uint64_t max_bytes;
        const char* reason;
    } cases[] = {
        {"/missing", 1024 * 1024, "404"},
        {"/moved", 1024 * 1024, "302"},
        {"/away", 1024 * 1024, "302"},
        {"/big", 100 * 1024, "limit"},
        {"/big", 200 * 1024 - 1, "limit"},
    };
    for (const auto& c : cases) {
        const std::string url = server.Url(c.path);
        HttpLimits limits;
        limits.max_bytes = c.max_bytes;
        auto got = client_->Get(url, limits);
        ASSERT_FALSE(got) << c.path;
        EXPECT_TRUE(contains(got.error().message, url)) << got.error().message;
        EXPECT_TRUE(contains(got.error().message, c.reason)) << got.error().message;

        const std::string path = Target("partial.bin");
        auto saved = client_->Download(url, path, limits);
        ASSERT_FALSE(saved) << c.path;
        EXPECT_TRUE(contains(saved.error().message, c.reason)) << saved.error().message;
        EXPECT_FALSE(std::filesystem::exists(offer_service::PathFromUtf8(path))) << c.path;
    }
    // The server never saw a request for /target, so the local redirect was not followed.
    for (const std::string& request : server.Requests()) EXPECT_NE(request, "/target");

    // A limit equal to the body size succeeds, so max_bytes is inclusive.
    HttpLimits exact;
    exact.max_bytes = 200 * 1024;
    EXPECT_TRUE(client_->Get(server.Url("/big"), exact));
}

TEST_F(HttpClientTest, ServesAFolderThroughTheStandIn) {
    // The file name holds a space and is requested as %20, so the served folder must decode
    // percent escapes.
    std::filesystem::create_directories(folder_ / "site" / "installers");
    std::ofstream(folder_ / "site" / "installers" / "a b.exe", std::ios::binary) << "MZ installer";
    LoopbackServerOptions options;
    options.folder = offer_service::PathToUtf8(folder_ / "site");
    LoopbackHttpServer& server = Serve(options);
    auto got = client_->Get(server.Url("/installers/a%20b.exe"), {});
    ASSERT_TRUE(got) << got.error().message;
    EXPECT_EQ(std::string(got->begin(), got->end()), "MZ installer");
}

// Cases: an IPv4 literal, the name localhost and a bracketed IPv6 literal, with the last server
// bound to IPv6.
TEST_F(HttpClientTest, ReachesThisComputerByEveryLoopbackName) {
    const struct {
        bool ipv6;
        const char* host;
    } cases[] = {
        {false, "127.0.0.1"},
        {false, "localhost"},
        {true, "[::1]"},
    };
    for (const auto& c : cases) {
        LoopbackServerOptions options;
        options.ipv6 = c.ipv6;
        options.files["/list"] = pattern(64);
        options.lifetime = 60s;
        auto started = LoopbackHttpServer::Start(std::move(options));
        if (!started && c.ipv6) continue;  // a system without IPv6 on its loopback
        ASSERT_TRUE(started) << started.error().message;
        // The URL is built by hand so that the host part can vary while the port comes from the
        // server.
        const std::string url = std::string("http://") + c.host + ":" + std::to_string((*started)->port()) + "/list";
        HttpLimits limits;
        limits.timeout = 20s;
        auto got = client_->Get(url, limits);
        ASSERT_TRUE(got) << got.error().message;
        EXPECT_EQ(*got, pattern(64)) << url;
    }
}

// Cases: a server that never answers, a server that waits 20 s against a 300 ms time-out, and a
// server that waits only 100 ms within a 10 s time-out and must succeed.
TEST_F(HttpClientTest, TimeOutEndsASilentOrSlowServer) {
    const struct {
        bool never_answer;
        std::chrono::milliseconds delay;
        std::chrono::milliseconds timeout;
        bool succeeds;
    } cases[] = {
        {true, 0ms, 300ms, false},
        {false, 20000ms, 300ms, false},
        {false, 100ms, 10000ms, true},
    };
    for (const auto& c : cases) {
        LoopbackServerOptions options;
        options.files["/list"] = pattern(100);
        options.never_answer = c.never_answer;
        options.delay = c.delay;
        LoopbackHttpServer& server = Serve(options);
        HttpLimits limits;
        limits.timeout = c.timeout;
        const auto started = Clock::now();
        auto got = client_->Get(server.Url("/list"), limits);
        const auto took = Clock::now() - started;
        EXPECT_EQ(got.has_value(), c.succeeds) << (got ? "" : got.error().message);
        if (!c.succeeds) {
            // The client must not give up before the time-out, allowing 50 ms of clock slack.
            EXPECT_GE(took, c.timeout - 50ms);
            // Well before the server would answer or let go (a busy machine
            // may be slow to wake the client up).
            EXPECT_LT(took, c.timeout + 8000ms);
        }
        // Stops each server before the next case, so a silent server is not left holding
        // connections while the next one runs.
        server_.reset();
    }
}

// A second thread sets the flag after 300 ms while Download waits on a silent server with a 30 s
// time-out. The call must end well within 10 s, mention cancellation and leave no file.
TEST_F(HttpClientTest, CancellationStopsAWaitingTransfer) {
    LoopbackServerOptions options;
    options.never_answer = true;
    LoopbackHttpServer& server = Serve(options);
    std::atomic<bool> cancelled{false};
    HttpLimits limits;
    limits.timeout = 30s;
    limits.cancelled = &cancelled;
    std::thread canceller([&] {
        std::this_thread::sleep_for(300ms);
        cancelled = true;
    });
    const auto started = Clock::now();
    const std::string path = Target("cancelled.bin");
    auto saved = client_->Download(server.Url("/setup.exe"), path, limits);
    const auto took = Clock::now() - started;
    // Joined before the assertions, because an early return from ASSERT would otherwise destroy a
    // joinable std::thread, which calls std::terminate.
    canceller.join();
    ASSERT_FALSE(saved);
    EXPECT_TRUE(contains(saved.error().message, "cancelled")) << saved.error().message;
    EXPECT_LT(took, 10s);
    EXPECT_FALSE(std::filesystem::exists(offer_service::PathFromUtf8(path)));

    // Already cancelled: nothing is even asked for.
    const size_t asked = server.Requests().size();
    // limits.cancelled is still set from the first transfer.
    auto got = client_->Get(server.Url("/again"), limits);
    ASSERT_FALSE(got);
    EXPECT_EQ(server.Requests().size(), asked);
}

// Refused URLs: a plain HTTP address elsewhere, a host name that merely begins with the loopback
// digits, a loopback address given as user info before a different host, and a non-HTTP scheme.
// Both calls must fail within 10 s despite the 30 s time-out, which shows no connection was tried.
TEST_F(HttpClientTest, PlainHttpElsewhereIsRefusedBeforeAnyConnection) {
    // TEST-NET addresses route nowhere: a connection attempt would run into
    // the time-out instead of failing at once.
    const char* urls[] = {
        "http://192.0.2.1/list.json",
        "http://127.0.0.1.evil.invalid/list.json",
        "http://127.0.0.1@192.0.2.1/list.json",
        "ftp://127.0.0.1/list.json",
    };
    for (const char* url : urls) {
        HttpLimits limits;
        limits.timeout = 30s;
        const auto started = Clock::now();
        auto got = client_->Get(url, limits);
        ASSERT_FALSE(got) << url;
        const std::string path = Target("refused.bin");
        auto saved = client_->Download(url, path, limits);
        ASSERT_FALSE(saved) << url;
        EXPECT_LT(Clock::now() - started, 10s) << url;
        EXPECT_FALSE(std::filesystem::exists(offer_service::PathFromUtf8(path))) << url;
    }
}

// Four threads share one client, each fetching a file of a different size, so a response handed to
// the wrong thread fails the size check.
TEST_F(HttpClientTest, OneClientServesSeveralThreads) {
    LoopbackServerOptions options;
    for (int i = 0; i < 4; ++i) options.files["/f" + std::to_string(i)] = pattern(1000 + static_cast<size_t>(i));
    LoopbackHttpServer& server = Serve(options);
    std::vector<std::thread> threads;
    std::atomic<int> good{0};
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&, i] {
            auto got = client_->Get(server.Url("/f" + std::to_string(i)), {});
            if (got && got->size() == 1000u + static_cast<size_t>(i)) ++good;
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(good.load(), 4);
}

#ifndef _WIN32
// Only on non-Windows systems. The TLS server presents a self-signed certificate, and the client
// must fail with a message about the certificate.
TEST(HttpClientTls, ASelfSignedCertificateIsRefused) {
    std::string why;
    auto server = testing::LoopbackTlsServer::Start(why);
    ASSERT_TRUE(server) << why;
    auto client = MakeSystemHttpClient();
    // The certificate names both hosts, so only its issuer can fail it.
    for (const std::string host : {"127.0.0.1", "localhost"}) {
        const std::string url = "https://" + host + ":" + std::to_string(server->port()) + "/list.json";
        HttpLimits limits;
        limits.timeout = 10s;
        auto got = client->Get(url, limits);
        ASSERT_FALSE(got) << url;
        EXPECT_TRUE(contains(got.error().message, "certificate")) << got.error().message;
    }
    // No handshake completed, so the client broke off during the handshake, before any request was
    // sent.
    EXPECT_EQ(server->completed_handshakes(), 0);
}
#endif

}  // namespace
}  // namespace brindle::offers
