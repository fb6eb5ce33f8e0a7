// The loopback server itself, spoken to over raw sockets: what it serves,
// what it refuses, and the limits that keep it from outliving its test.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "http_request.h"
#include "loopback_http_server.h"
#include "loopback_socket.h"
#include "served_folder.h"
#include "service_options.h"

namespace brindle::offer_service {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Sends `request` as is and returns everything that comes back before the
// server closes the connection (or `limit` passes).
std::string Exchange(uint16_t port, const std::string& request, std::chrono::milliseconds limit = 5000ms) {
    auto socket = Socket::ConnectLoopback(port);
    if (!socket) return "connect failed: " + socket.error().message;
    const auto deadline = Clock::now() + limit;
    if (!socket->SendAll(request.data(), request.size(), deadline)) return "send failed";
    std::string answer;
    char buffer[4096];
    while (Clock::now() < deadline) {
        if (socket->WaitReadable(50ms) == Socket::Wait::Timeout) continue;
        long n = socket->Receive(buffer, sizeof buffer);
        if (n == 0 || n == -2) break;
        if (n > 0) answer.append(buffer, static_cast<size_t>(n));
    }
    return answer;
}

std::string StatusLine(const std::string& answer) { return answer.substr(0, answer.find("\r\n")); }

std::string Body(const std::string& answer) {
    size_t end = answer.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : answer.substr(end + 4);
}

class LoopbackServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = std::filesystem::temp_directory_path() /
                ("brindle-loopback-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                  std::to_string(std::random_device{}()));
        std::filesystem::remove_all(base_);
        std::filesystem::create_directories(base_ / "site" / "sub");
        std::ofstream(base_ / "site" / "a.txt", std::ios::binary) << "alpha";
        std::ofstream(base_ / "site" / "sub" / "b c.txt", std::ios::binary) << "bravo charlie";
        std::ofstream(base_ / "secret.txt", std::ios::binary) << "outside";
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(base_, ec);
    }

    std::unique_ptr<LoopbackHttpServer> Start(LoopbackServerOptions options) {
        if (options.folder.empty()) options.folder = PathToUtf8(base_ / "site");
        auto started = LoopbackHttpServer::Start(std::move(options));
        EXPECT_TRUE(started) << (started ? "" : started.error().message);
        return started ? std::move(*started) : nullptr;
    }

    std::filesystem::path base_;
};

TEST_F(LoopbackServerTest, ServesOnlyFilesInsideItsFolder) {
    // Where the system allows it, a link inside the folder that leads out.
    std::error_code ec;
    std::filesystem::create_symlink(base_ / "secret.txt", base_ / "site" / "link.txt", ec);
    const bool have_link = !ec;
    LoopbackServerOptions options;
    options.files["/memory.bin"] = {'m', 'e', 'm'};
    auto server = Start(options);
    ASSERT_TRUE(server);

    const struct {
        std::string request;
        std::string status;
        std::string body;
    } cases[] = {
        {"GET /a.txt HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 200 OK", "alpha"},
        {"GET /a.txt?v=1 HTTP/1.0\r\n\r\n", "HTTP/1.1 200 OK", "alpha"},
        {"GET /sub/b%20c.txt HTTP/1.1\r\n\r\n", "HTTP/1.1 200 OK", "bravo charlie"},
        {"GET /memory.bin HTTP/1.1\r\n\r\n", "HTTP/1.1 200 OK", "mem"},
        {"GET /missing.txt HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found", ""},
        {"GET /sub HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found", ""},
        {"GET /../secret.txt HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request", ""},
        {"GET /%2e%2e/secret.txt HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request", ""},
        {"GET /sub/..%2f..%2fsecret.txt HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request", ""},
        {"GET /sub/%2e/b%20c.txt HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request", ""},
        {"GET //secret.txt HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request", ""},
        {"GET /sub/ HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request", ""},
        {"GET /..%5csecret.txt HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request", ""},
        {"GET /C:%5Cwindows%5Cwin.ini HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request", ""},
        {"GET /a.txt%00.png HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request", ""},
        {"GET /a%2 HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request", ""},
        {"GET a.txt HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request", ""},
        {"GET /a.txt HTTP/2\r\n\r\n", "HTTP/1.1 400 Bad Request", ""},
        {"HELLO\r\n\r\n", "HTTP/1.1 400 Bad Request", ""},
        {"POST /a.txt HTTP/1.1\r\nContent-Length: 0\r\n\r\n", "HTTP/1.1 405 Method Not Allowed", ""},
        {"DELETE /a.txt HTTP/1.1\r\n\r\n", "HTTP/1.1 405 Method Not Allowed", ""},
    };
    for (const auto& c : cases) {
        std::string answer = Exchange(server->port(), c.request);
        EXPECT_EQ(StatusLine(answer), c.status) << c.request;
        EXPECT_EQ(Body(answer), c.body) << c.request;
    }
    if (have_link) {
        EXPECT_EQ(StatusLine(Exchange(server->port(), "GET /link.txt HTTP/1.1\r\n\r\n")), "HTTP/1.1 404 Not Found");
    }
}

TEST_F(LoopbackServerTest, StopsAfterItsRequestBudget) {
    LoopbackServerOptions options;
    options.max_requests = 2;
    auto server = Start(options);
    ASSERT_TRUE(server);
    EXPECT_EQ(Body(Exchange(server->port(), "GET /a.txt HTTP/1.1\r\n\r\n")), "alpha");
    EXPECT_EQ(Body(Exchange(server->port(), "GET /a.txt HTTP/1.1\r\n\r\n")), "alpha");
    server->Wait();  // returns by itself: the budget is spent
    EXPECT_EQ(Body(Exchange(server->port(), "GET /a.txt HTTP/1.1\r\n\r\n", 500ms)), "");
    EXPECT_EQ(server->Requests(), (std::vector<std::string>{"/a.txt", "/a.txt"}));
}

TEST_F(LoopbackServerTest, EndsAtItsLifetimeAndWhenStopped) {
    LoopbackServerOptions options;
    options.lifetime = 300ms;
    auto server = Start(options);
    ASSERT_TRUE(server);
    auto started = Clock::now();
    server->Wait();
    EXPECT_LT(Clock::now() - started, 10s);

    // A connection held without an answer does not keep a stopped server.
    LoopbackServerOptions holding;
    holding.never_answer = true;
    auto held = Start(holding);
    ASSERT_TRUE(held);
    std::thread client([port = held->port()] { Exchange(port, "GET /a.txt HTTP/1.1\r\n\r\n", 30000ms); });
    std::this_thread::sleep_for(200ms);
    started = Clock::now();
    held->Stop();
    held->Wait();
    client.join();
    EXPECT_LT(Clock::now() - started, 10s);
}

TEST_F(LoopbackServerTest, ASilentConnectionIsDroppedAndTheNextOneServed) {
    LoopbackServerOptions options;
    options.connection_timeout = 200ms;
    auto server = Start(options);
    ASSERT_TRUE(server);
    auto silent = Socket::ConnectLoopback(server->port());
    ASSERT_TRUE(silent);
    // The server closes on the silent client after its time limit...
    auto started = Clock::now();
    char byte;
    long n = -1;
    while (Clock::now() - started < 20s && n == -1) {
        silent->WaitReadable(50ms);
        n = silent->Receive(&byte, 1);
    }
    EXPECT_TRUE(n == 0 || n == -2);
    EXPECT_LT(Clock::now() - started, 10s);
    // ...and answers the next client.
    EXPECT_EQ(Body(Exchange(server->port(), "GET /a.txt HTTP/1.1\r\n\r\n")), "alpha");
}

TEST(LoopbackServerStart, RefusesAMissingFolder) {
    LoopbackServerOptions options;
    options.folder = PathToUtf8(std::filesystem::temp_directory_path() / "brindle-no-such-folder-here");
    EXPECT_FALSE(LoopbackHttpServer::Start(options));
}

TEST(OfferServiceOptions, CommandLine) {
    const struct {
        std::vector<std::string> arguments;
        bool ok;
        uint16_t port;
        uint32_t max_requests;
        uint32_t seconds;
    } cases[] = {
        {{"--folder", "site"}, true, 0, 1000, 600},
        {{"--folder", "site", "--port", "8080", "--max-requests", "5", "--seconds", "30"}, true, 8080, 5, 30},
        {{"--help"}, true, 0, 1000, 600},
        {{}, false, 0, 0, 0},
        {{"--port", "8080"}, false, 0, 0, 0},
        {{"--folder"}, false, 0, 0, 0},
        {{"--folder", "site", "--port", "65536"}, false, 0, 0, 0},
        {{"--folder", "site", "--port", "-1"}, false, 0, 0, 0},
        {{"--folder", "site", "--max-requests", "0"}, false, 0, 0, 0},
        {{"--folder", "site", "--seconds", "99999999999"}, false, 0, 0, 0},
        {{"--folder", "site", "--verbose"}, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        auto options = ParseServiceOptions(c.arguments);
        ASSERT_EQ(options.has_value(), c.ok) << (c.arguments.empty() ? "" : c.arguments.back());
        if (!c.ok || options->help) continue;
        EXPECT_EQ(options->folder, "site");
        EXPECT_EQ(options->port, c.port);
        EXPECT_EQ(options->max_requests, c.max_requests);
        EXPECT_EQ(options->seconds, c.seconds);
    }
}

}  // namespace
}  // namespace brindle::offer_service
