/*
 * Runs the server loop on a thread of its own. Start opens the optional folder and binds the
 * listener before the thread begins. Serve accepts one connection at a time and passes it to
 * HandleConnection, which reads the head, records the target and answers through Respond. The
 * mutex guards stop_, finished_ and requests_; the condition variable wakes Wait when Serve ends
 * and wakes Pause when Stop is called. Waits are cut into 50 ms ticks, so Stop, the lifetime and
 * each connection's deadline are noticed soon.
 */
#include "loopback_http_server.h"

#include <algorithm>
#include <fstream>

#include "http_request.h"

namespace brindle::offer_service {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How often waits look at the stop flag.
constexpr milliseconds kTick{50};
// A request head larger than this is not a request we serve.
constexpr size_t kMaxHeadBytes = 16 * 1024;
// After an answer, how long the peer may take to close its side.
constexpr milliseconds kLingerAfterAnswer{1000};

// The result is negative once the deadline has passed; callers treat zero or less as time being
// up.
milliseconds until(Clock::time_point deadline) {
    return std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
}

// Every answer declares its length and closes the connection. head_text(404, "Not Found", 0, "")
// gives the status line, "Content-Length: 0", the content type and "Connection: close", then an
// empty line. `extra` must end in its own CR LF.
std::string head_text(int status, std::string_view reason, uint64_t length, std::string_view extra) {
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) + "\r\n";
    head += "Content-Length: " + std::to_string(length) + "\r\n";
    head += "Content-Type: application/octet-stream\r\n";
    head += extra;
    head += "Connection: close\r\n\r\n";
    return head;
}

}  // namespace

Expected<std::unique_ptr<LoopbackHttpServer>> LoopbackHttpServer::Start(LoopbackServerOptions options) {
    std::optional<ServedFolder> folder;
    if (!options.folder.empty()) {
        BRINDLE_TRY(ServedFolder opened, ServedFolder::Open(options.folder));
        folder = std::move(opened);
    }
    std::unique_ptr<LoopbackHttpServer> server(new LoopbackHttpServer(std::move(options), std::move(folder)));
    // Checked after construction because the socket library is a member that the constructor
    // starts. On failure the server is dropped before any thread exists.
    if (!server->sockets_.ok()) return make_error("the socket library did not start");
    // With port 0 the system chooses the port; LocalPort reads back the real one so that port()
    // and Url report it.
    BRINDLE_TRY(Socket listener, Socket::ListenLoopback(server->options_.port, server->options_.ipv6));
    server->port_ = listener.LocalPort();
    server->listener_ = std::move(listener);
    LoopbackHttpServer* self = server.get();
    // The thread gets a raw pointer. The destructor stops and joins the thread before the members
    // are destroyed, so the object outlives every use of the pointer.
    server->thread_ = std::thread([self] { self->Serve(); });
    return server;
}

LoopbackHttpServer::LoopbackHttpServer(LoopbackServerOptions options, std::optional<ServedFolder> folder)
    : options_(std::move(options)), folder_(std::move(folder)) {}

LoopbackHttpServer::~LoopbackHttpServer() {
    Stop();
    if (thread_.joinable()) thread_.join();
}

std::string LoopbackHttpServer::Url(std::string_view path) const {
    return (options_.ipv6 ? "http://[::1]:" : "http://127.0.0.1:") + std::to_string(port_) + std::string(path);
}

void LoopbackHttpServer::Stop() {
    std::lock_guard lock(mutex_);
    stop_ = true;
    changed_.notify_all();
}

void LoopbackHttpServer::Wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return finished_; });
}

std::vector<std::string> LoopbackHttpServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

bool LoopbackHttpServer::Stopping() const {
    std::lock_guard lock(mutex_);
    return stop_;
}

bool LoopbackHttpServer::Pause(milliseconds duration) {
    std::unique_lock lock(mutex_);
    // wait_for returns the predicate's value. Pause is therefore true when the full duration
    // passed and false when Stop came first.
    return !changed_.wait_for(lock, duration, [this] { return stop_; });
}

void LoopbackHttpServer::Serve() {
    const Clock::time_point deadline = Clock::now() + options_.lifetime;
    uint32_t handled = 0;
    // handled counts accepted connections, which equals the number of requests because each
    // connection carries one request. Failed accepts are not counted.
    while (handled < options_.max_requests && !Stopping()) {
        milliseconds left = until(deadline);
        if (left.count() <= 0) break;
        // The wait is capped at one tick, so a Stop is seen within about 50 ms even when there is
        // no traffic.
        Socket::Wait ready = listener_.WaitReadable(std::min(left, kTick));
        if (ready == Socket::Wait::Closed) break;
        if (ready == Socket::Wait::Timeout) continue;
        auto connection = listener_.Accept();
        if (!connection) continue;
        ++handled;
        HandleConnection(*connection, deadline);
    }
    // The listener is closed before finished_ is set, so new connections are refused once Wait
    // returns.
    listener_ = Socket();
    std::lock_guard lock(mutex_);
    finished_ = true;
    changed_.notify_all();
}

void LoopbackHttpServer::HandleConnection(const Socket& connection, Clock::time_point server_deadline) {
    // The request must arrive within connection_timeout and never later than the server's
    // lifetime.
    const Clock::time_point request_deadline = std::min(Clock::now() + options_.connection_timeout, server_deadline);
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
        milliseconds left = until(request_deadline);
        // An oversized or late head, a stop, a closed peer or a receive error drops the connection
        // without an answer. A -1 from Receive means nothing has arrived yet, so the loop just
        // tries again.
        if (head.size() > kMaxHeadBytes || left.count() <= 0 || Stopping()) return;
        Socket::Wait ready = connection.WaitReadable(std::min(left, kTick));
        if (ready == Socket::Wait::Closed) return;
        if (ready == Socket::Wait::Timeout) continue;
        long n = connection.Receive(buffer, sizeof buffer);
        if (n == 0 || n == -2) return;
        if (n > 0) head.append(buffer, static_cast<size_t>(n));
    }

    auto line = ParseRequestLine(head);
    {
        std::lock_guard lock(mutex_);
        // An unparsable request line is still recorded, as an empty string, so Requests keeps one
        // entry for each request head read.
        requests_.push_back(line ? line->target : std::string());
    }
    if (options_.never_answer) {
        // Hold the connection: the client's own time-out or cancellation
        // has to end the transfer.
        while (!Stopping() && until(server_deadline).count() > 0) {
            // Incoming bytes are read and thrown away so that the peer's close is noticed.
            Socket::Wait ready = connection.WaitReadable(kTick);
            if (ready == Socket::Wait::Closed) return;
            if (ready == Socket::Wait::Ready) {
                long n = connection.Receive(buffer, sizeof buffer);
                if (n == 0 || n == -2) return;
            }
        }
        return;
    }
    // A Stop during the delay drops the connection without an answer.
    if (options_.delay.count() > 0 && !Pause(options_.delay)) return;

    // A fresh deadline is set after the delay, so the delay does not use up the time allowed for
    // sending.
    const Clock::time_point answer_deadline = std::min(Clock::now() + options_.connection_timeout, server_deadline);
    auto send_text = [&](const std::string& text) { return connection.SendAll(text.data(), text.size(), answer_deadline); };
    bool sent;
    if (!line) {
        sent = send_text(head_text(400, "Bad Request", 0, ""));
    } else if (line->method != "GET") {
        sent = send_text(head_text(405, "Method Not Allowed", 0, "Allow: GET\r\n"));
    } else {
        sent = Respond(connection, line->target, answer_deadline);
    }
    // A failed send skips the linger. The socket closes when the connection in Serve goes out of
    // scope.
    if (!sent) return;
    // Closing with the peer's bytes unread would reset the connection and
    // could cut the answer short; let the client close first.
    connection.ShutdownSend();
    // Lingers for at most one second, reading and discarding until the client closes or the
    // server's lifetime ends.
    const Clock::time_point linger = std::min(Clock::now() + kLingerAfterAnswer, server_deadline);
    while (!Stopping()) {
        milliseconds left = until(linger);
        if (left.count() <= 0) break;
        Socket::Wait ready = connection.WaitReadable(std::min(left, kTick));
        if (ready == Socket::Wait::Closed) break;
        if (ready == Socket::Wait::Ready) {
            long n = connection.Receive(buffer, sizeof buffer);
            if (n == 0 || n == -2) break;
        }
    }
}

bool LoopbackHttpServer::Respond(const Socket& connection, const std::string& target, Clock::time_point deadline) {
    auto send_text = [&](const std::string& text) { return connection.SendAll(text.data(), text.size(), deadline); };
    auto path = DecodeRequestPath(target);
    if (!path) return send_text(head_text(400, "Bad Request", 0, ""));

    // Lookups go to redirects first, then in-memory files, then the folder. The decoded path is
    // the key, so "/a%20b" matches an entry "/a b".
    if (auto redirect = options_.redirects.find(*path); redirect != options_.redirects.end()) {
        return send_text(head_text(302, "Found", 0, "Location: " + redirect->second + "\r\n"));
    }
    if (auto file = options_.files.find(*path); file != options_.files.end()) {
        const std::vector<uint8_t>& body = file->second;
        return send_text(head_text(200, "OK", body.size(), "")) &&
               connection.SendAll(reinterpret_cast<const char*>(body.data()), body.size(), deadline);
    }
    if (!folder_) return send_text(head_text(404, "Not Found", 0, ""));
    auto found = folder_->Find(*path);
    if (!found) return send_text(head_text(404, "Not Found", 0, ""));
    std::error_code ec;
    // A file whose size cannot be read or that will not open is answered as not found.
    uint64_t size = std::filesystem::file_size(*found, ec);
    std::ifstream in(*found, std::ios::binary);
    if (ec || !in) return send_text(head_text(404, "Not Found", 0, ""));
    if (!send_text(head_text(200, "OK", size, ""))) return false;
    // The announced length is what goes out, even if the file changes
    // meanwhile: a shorter file ends the connection early instead.
    std::vector<char> chunk(64 * 1024);
    uint64_t left = size;
    while (left > 0) {
        in.read(chunk.data(), static_cast<std::streamsize>(std::min<uint64_t>(left, chunk.size())));
        auto got = static_cast<size_t>(in.gcount());
        // The file came up short. Returning false ends the connection with fewer bytes sent than
        // were announced.
        if (got == 0) return false;
        if (!connection.SendAll(chunk.data(), got, deadline)) return false;
        left -= got;
    }
    return true;
}

}  // namespace brindle::offer_service
