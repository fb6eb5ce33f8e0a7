// The system client on Windows: WinHTTP, which checks the server's
// certificate and host name against the system's trust store unless told
// otherwise (it never is here). Redirects are not followed. Each call opens
// a session of its own in asynchronous mode, so the calling thread waits in
// short slices and notices cancellation or the deadline even while the
// server stays silent; aborting is closing the request handle. The state
// the notifications write into belongs to the request handle and is freed by
// its last notification, so the caller returns at once even where the
// system lets a pending operation run on after the close. winhttp.dll is
// loaded from the system folder on the first transfer, never imported: a
// copy beside the program must not be the one that runs.

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>

#include "base/text.h"
#include "offers/http_body_sink.h"
#include "offers/http_client.h"
#include "offers/http_url.h"
#include "platform/win32/win32_winhttp.h"

namespace brindle::offers {
namespace {

using Clock = std::chrono::steady_clock;

// How long one wait for a WinHTTP notification lasts before the
// cancellation flag and the deadline are looked at again.
constexpr DWORD kWaitSliceMs = 50;
constexpr DWORD kReadChunk = 64 * 1024;

// What the notification callback and the waiting thread share for one
// request. Owned by the request handle: freed by its handle-closing
// notification, because a pending read may still write into `buffer`
// until then.
struct RequestState {
    HANDLE completed = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    DWORD error = 0;
    DWORD bytes = 0;
    DWORD secure_failure = 0;
    uint8_t buffer[kReadChunk];

    ~RequestState() {
        if (completed) CloseHandle(completed);
    }
};

void CALLBACK on_status(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD length) {
    auto* state = reinterpret_cast<RequestState*>(context);
    if (!state) return;  // the session's and the connection's own notifications
    switch (status) {
        case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
        case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
            state->error = 0;
            SetEvent(state->completed);
            break;
        case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE:
            state->error = 0;
            state->bytes = info ? *static_cast<DWORD*>(info) : 0;
            SetEvent(state->completed);
            break;
        case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
            state->error = 0;
            state->bytes = length;
            SetEvent(state->completed);
            break;
        case WINHTTP_CALLBACK_STATUS_SECURE_FAILURE:
            state->secure_failure = info ? *static_cast<DWORD*>(info) : 1;
            break;
        case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
            state->error = info ? static_cast<WINHTTP_ASYNC_RESULT*>(info)->dwError : ERROR_WINHTTP_INTERNAL_ERROR;
            if (state->error == 0) state->error = ERROR_WINHTTP_INTERNAL_ERROR;
            SetEvent(state->completed);
            break;
        case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING:
            // The last notification of the request: nothing refers to the
            // state any more.
            delete state;
            break;
        default:
            break;
    }
}

struct InternetCloser {
    const Win32WinHttp* winhttp;
    void operator()(HINTERNET handle) const { winhttp->WinHttpCloseHandle(handle); }
};
using Internet = std::unique_ptr<void, InternetCloser>;

// Closes the request; its state goes with the closing notification, so the
// caller must not touch the state after this.
class RequestHandle {
public:
    RequestHandle(const Win32WinHttp& winhttp, HINTERNET handle) : winhttp_(winhttp), handle_(handle) {}
    ~RequestHandle() { winhttp_.WinHttpCloseHandle(handle_); }
    RequestHandle(const RequestHandle&) = delete;
    RequestHandle& operator=(const RequestHandle&) = delete;

private:
    const Win32WinHttp& winhttp_;
    HINTERNET handle_;
};

std::wstring wide(std::string_view text) {
    std::u16string u = utf8_to_utf16(text);
    return std::wstring(u.begin(), u.end());
}

bool is_certificate_error(DWORD code) {
    switch (code) {
        case ERROR_WINHTTP_SECURE_FAILURE:
        case ERROR_WINHTTP_SECURE_INVALID_CA:
        case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
        case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
        case ERROR_WINHTTP_SECURE_INVALID_CERT:
        case ERROR_WINHTTP_SECURE_CERT_REVOKED:
        case ERROR_WINHTTP_SECURE_CERT_WRONG_USAGE:
        case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
            return true;
        default:
            return false;
    }
}

class Transfer {
public:
    Transfer(const Win32WinHttp& winhttp, std::string_view url, const HttpLimits& limits, HttpBodySink& sink)
        : winhttp_(winhttp), url_(url), limits_(limits), sink_(sink), deadline_(Clock::now() + limits.timeout) {}

    Status Run() {
        BRINDLE_CHECK(CheckUrlAllowed(url_));
        BRINDLE_TRY(HttpUrl parsed, ParseHttpUrl(url_));
        if (sink_.Cancelled()) return AddressError(url_, "the transfer was cancelled");

        // Plain HTTP only ever goes to this computer: never through a proxy.
        const DWORD access = parsed.secure ? WINHTTP_ACCESS_TYPE_DEFAULT_PROXY : WINHTTP_ACCESS_TYPE_NO_PROXY;
        Internet session(winhttp_.WinHttpOpen(L"Brindle", access, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS,
                                              WINHTTP_FLAG_ASYNC),
                         InternetCloser{&winhttp_});
        if (!session) return Failure("WinHTTP could not start", GetLastError());
        // TLS 1.2 and later only. Windows 7 offers TLS 1.0 at most unless
        // asked, which current servers refuse; TLS 1.3 where the system knows
        // it.
        DWORD protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2 | WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3;
        if (!winhttp_.WinHttpSetOption(session.get(), WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof protocols)) {
            protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2;
            winhttp_.WinHttpSetOption(session.get(), WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof protocols);
        }
        int timeout_ms = static_cast<int>(std::clamp<long long>(limits_.timeout.count(), 1, 0x7fffffff));
        winhttp_.WinHttpSetTimeouts(session.get(), timeout_ms, timeout_ms, timeout_ms, timeout_ms);
        if (winhttp_.WinHttpSetStatusCallback(session.get(), &on_status,
                                              WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS | WINHTTP_CALLBACK_FLAG_HANDLES |
                                                  WINHTTP_CALLBACK_FLAG_SECURE_FAILURE,
                                              0) == WINHTTP_INVALID_STATUS_CALLBACK) {
            return Failure("WinHTTP could not start", GetLastError());
        }
        // An IPv6 literal keeps its brackets, as it must in the Host header.
        const std::string server = parsed.ipv6_literal ? "[" + parsed.host + "]" : parsed.host;
        Internet connection(winhttp_.WinHttpConnect(session.get(), wide(server).c_str(), parsed.port, 0),
                            InternetCloser{&winhttp_});
        if (!connection) return Failure("cannot connect", GetLastError());

        auto* state = new RequestState;
        if (!state->completed) {
            delete state;
            return Failure("WinHTTP could not start", GetLastError());
        }
        HINTERNET raw = winhttp_.WinHttpOpenRequest(connection.get(), L"GET", wide(parsed.target).c_str(), nullptr,
                                                    WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                                    parsed.secure ? WINHTTP_FLAG_SECURE : 0);
        if (!raw) {
            DWORD error = GetLastError();
            delete state;
            return Failure("cannot open the request", error);
        }
        // From here on every notification of the request carries the state.
        DWORD_PTR context = reinterpret_cast<DWORD_PTR>(state);
        if (!winhttp_.WinHttpSetOption(raw, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context)) {
            DWORD error = GetLastError();
            winhttp_.WinHttpCloseHandle(raw);
            delete state;  // without a context the closing notification goes nowhere
            return Failure("cannot open the request", error);
        }
        RequestHandle request(winhttp_, raw);
        DWORD never = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
        if (!winhttp_.WinHttpSetOption(raw, WINHTTP_OPTION_REDIRECT_POLICY, &never, sizeof never)) {
            return Failure("cannot turn redirects off", GetLastError());
        }
        DWORD no_cookies = WINHTTP_DISABLE_COOKIES;
        winhttp_.WinHttpSetOption(raw, WINHTTP_OPTION_DISABLE_FEATURE, &no_cookies, sizeof no_cookies);

        if (!winhttp_.WinHttpSendRequest(raw, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0,
                                         context)) {
            return Failure("cannot send the request", GetLastError());
        }
        BRINDLE_CHECK(Await(*state));
        if (!winhttp_.WinHttpReceiveResponse(raw, nullptr)) return Failure("no answer", GetLastError());
        BRINDLE_CHECK(Await(*state));

        DWORD code = 0;
        DWORD size = sizeof code;
        if (!winhttp_.WinHttpQueryHeaders(raw, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                                          WINHTTP_HEADER_NAME_BY_INDEX, &code, &size, WINHTTP_NO_HEADER_INDEX)) {
            return Failure("no status in the answer", GetLastError());
        }
        if (code != 200) {
            return AddressError(url_, "the server answered with status " + std::to_string(code) + " instead of 200");
        }
        if (auto announced = ContentLength(raw)) BRINDLE_CHECK(sink_.Announce(*announced));

        while (true) {
            if (!winhttp_.WinHttpQueryDataAvailable(raw, nullptr)) {
                return Failure("the answer broke off", GetLastError());
            }
            BRINDLE_CHECK(Await(*state));
            if (state->bytes == 0) break;
            DWORD wanted = std::min<DWORD>(state->bytes, kReadChunk);
            if (!winhttp_.WinHttpReadData(raw, state->buffer, wanted, nullptr)) {
                return Failure("the answer broke off", GetLastError());
            }
            BRINDLE_CHECK(Await(*state));
            if (state->bytes == 0) break;
            BRINDLE_CHECK(sink_.Append(state->buffer, state->bytes));
        }
        return {};
    }

private:
    // Waits for the notification that ends the pending call.
    Status Await(RequestState& state) {
        while (true) {
            if (WaitForSingleObject(state.completed, kWaitSliceMs) == WAIT_OBJECT_0) {
                if (state.error != 0) return Failure("the transfer failed", state.error);
                return {};
            }
            if (sink_.Cancelled()) return AddressError(url_, "the transfer was cancelled");
            if (Clock::now() >= deadline_) return TimedOut();
        }
    }

    std::optional<uint64_t> ContentLength(HINTERNET request) const {
        wchar_t text[32] = {};
        DWORD size = sizeof text;
        if (!winhttp_.WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, text,
                                          &size, WINHTTP_NO_HEADER_INDEX)) {
            return std::nullopt;
        }
        uint64_t value = 0;
        int digits = 0;
        for (const wchar_t* p = text; *p; ++p) {
            if (*p < L'0' || *p > L'9' || ++digits > 19) return std::nullopt;
            value = value * 10 + static_cast<uint64_t>(*p - L'0');
        }
        if (digits == 0) return std::nullopt;
        return value;
    }

    Error TimedOut() const {
        return AddressError(url_, "no complete answer within " + std::to_string(limits_.timeout.count()) + " ms");
    }

    Error Failure(std::string_view what, DWORD code) const {
        if (code == ERROR_WINHTTP_TIMEOUT) return TimedOut();
        std::string why;
        if (is_certificate_error(code)) {
            why = "the server's certificate does not verify";
        } else if (code == ERROR_WINHTTP_CANNOT_CONNECT) {
            why = "cannot connect";
        } else if (code == ERROR_WINHTTP_NAME_NOT_RESOLVED) {
            why = "the host name does not resolve";
        } else {
            why = std::string(what);
        }
        why += " (WinHTTP error " + std::to_string(code) + ")";
        Error error = AddressError(url_, why);
        error.code = code;
        return error;
    }

    const Win32WinHttp& winhttp_;
    std::string_view url_;
    const HttpLimits& limits_;
    HttpBodySink& sink_;
    Clock::time_point deadline_;
};

class WinHttpClient final : public HttpClient {
public:
    Expected<std::vector<uint8_t>> Get(std::string_view url, const HttpLimits& limits) override {
        BRINDLE_TRY(const Win32WinHttp* winhttp, Library(url));
        HttpBodySink sink(url, limits);
        BRINDLE_CHECK(Transfer(*winhttp, url, limits, sink).Run());
        BRINDLE_CHECK(sink.Finish());
        return sink.TakeBytes();
    }

    Expected<void> Download(std::string_view url, const std::string& path, const HttpLimits& limits) override {
        // A refused address must not leave even an empty file behind.
        BRINDLE_CHECK(CheckUrlAllowed(url));
        BRINDLE_TRY(const Win32WinHttp* winhttp, Library(url));
        HttpBodySink sink(url, limits);
        BRINDLE_CHECK(sink.OpenFile(path));
        BRINDLE_CHECK(Transfer(*winhttp, url, limits, sink).Run());
        return sink.Finish();
    }

private:
    // The system's client, or why there is none, in the words of the
    // transfer's other failures.
    static Expected<const Win32WinHttp*> Library(std::string_view url) {
        auto winhttp = win32_winhttp();
        if (!winhttp) {
            Error error = AddressError(url, winhttp.error().message);
            error.code = winhttp.error().code;
            return error;
        }
        return *winhttp;
    }
};

}  // namespace

std::unique_ptr<HttpClient> MakeSystemHttpClient() { return std::make_unique<WinHttpClient>(); }

}  // namespace brindle::offers
