// The system client on Linux: libcurl, with the certificate and host-name
// checks that are its defaults set explicitly, no redirects, and only the
// http and https protocols. Each call is a transfer of its own on a fresh
// handle, driven through a multi handle so that cancellation is noticed
// within a poll interval even while the server sends nothing.

#include <curl/curl.h>

#include <limits>
#include <memory>
#include <mutex>

#include "offers/http_body_sink.h"
#include "offers/http_client.h"
#include "offers/http_url.h"

namespace brindle::offers {
namespace {

// How long one wait for network activity lasts before the cancellation
// flag is looked at again.
constexpr int kPollMilliseconds = 50;

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};

struct Transfer {
    std::string_view url;
    CURL* easy = nullptr;
    HttpBodySink* sink = nullptr;
    bool status_checked = false;
    // The failure found by our own callbacks, which libcurl only sees as a
    // refused write.
    Status failure;
};

Error status_error(std::string_view url, long code) {
    return AddressError(url, "the server answered with status " + std::to_string(code) + " instead of 200");
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    if (!t->status_checked) {
        t->status_checked = true;
        long code = 0;
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &code);
        if (code != 200) {
            t->failure = status_error(t->url, code);
            return 0;
        }
        curl_off_t length = -1;
        curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        if (length >= 0) {
            Status announced = t->sink->Announce(static_cast<uint64_t>(length));
            if (!announced) {
                t->failure = std::move(announced);
                return 0;
            }
        }
    }
    size_t bytes = size * count;
    Status appended = t->sink->Append(reinterpret_cast<const uint8_t*>(data), bytes);
    if (!appended) {
        t->failure = std::move(appended);
        return 0;
    }
    return bytes;
}

Error curl_error(std::string_view url, CURLcode code, const char* detail, const HttpLimits& limits) {
    std::string why;
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            why = "no complete answer within " + std::to_string(limits.timeout.count()) + " ms";
            break;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
            why = "the server's certificate does not verify";
            break;
        case CURLE_FILESIZE_EXCEEDED:
            why = "the body is larger than the limit of " + std::to_string(limits.max_bytes) + " bytes";
            break;
        case CURLE_COULDNT_RESOLVE_HOST:
            why = "the host name does not resolve";
            break;
        case CURLE_COULDNT_CONNECT:
            why = "cannot connect";
            break;
        default:
            why = curl_easy_strerror(code);
            break;
    }
    if (detail && *detail) why += std::string(" (") + detail + ")";
    return AddressError(url, why);
}

class CurlHttpClient final : public HttpClient {
public:
    explicit CurlHttpClient(CURLcode init) : init_(init) {}

    Expected<std::vector<uint8_t>> Get(std::string_view url, const HttpLimits& limits) override {
        HttpBodySink sink(url, limits);
        BRINDLE_CHECK(Run(url, limits, sink));
        BRINDLE_CHECK(sink.Finish());
        return sink.TakeBytes();
    }

    Expected<void> Download(std::string_view url, const std::string& path, const HttpLimits& limits) override {
        // A refused address must not leave even an empty file behind.
        BRINDLE_CHECK(CheckUrlAllowed(url));
        HttpBodySink sink(url, limits);
        BRINDLE_CHECK(sink.OpenFile(path));
        BRINDLE_CHECK(Run(url, limits, sink));
        return sink.Finish();
    }

private:
    Status Run(std::string_view url, const HttpLimits& limits, HttpBodySink& sink) {
        BRINDLE_CHECK(CheckUrlAllowed(url));
        BRINDLE_TRY(HttpUrl parsed, ParseHttpUrl(url));
        if (init_ != CURLE_OK) return AddressError(url, std::string("libcurl did not start: ") + curl_easy_strerror(init_));
        if (sink.Cancelled()) return AddressError(url, "the transfer was cancelled");

        std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
        std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
        if (!easy || !multi) return AddressError(url, "libcurl could not start a transfer");
        Transfer t;
        t.url = url;
        t.easy = easy.get();
        t.sink = &sink;
        char detail[CURL_ERROR_SIZE] = {};
        std::string url_text(url);
        CURL* e = easy.get();
        curl_easy_setopt(e, CURLOPT_URL, url_text.c_str());
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(e, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.timeout.count() > 0 ? limits.timeout.count() : 1));
        // An announced length over the limit is refused before the body comes.
        constexpr uint64_t kLargest = static_cast<uint64_t>(std::numeric_limits<curl_off_t>::max());
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(limits.max_bytes > kLargest ? kLargest : limits.max_bytes));
        curl_easy_setopt(e, CURLOPT_USERAGENT, "Brindle");
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, detail);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &on_body);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
        // Plain HTTP only ever goes to this computer: never through a proxy
        // named in the environment.
        if (!parsed.secure) curl_easy_setopt(e, CURLOPT_PROXY, "");

        if (curl_multi_add_handle(multi.get(), e) != CURLM_OK) return AddressError(url, "libcurl could not start a transfer");
        struct Detach {
            CURLM* m;
            CURL* e;
            ~Detach() { curl_multi_remove_handle(m, e); }
        } detach{multi.get(), e};

        int running = 1;
        while (true) {
            CURLMcode mc = curl_multi_perform(multi.get(), &running);
            if (mc != CURLM_OK) return AddressError(url, curl_multi_strerror(mc));
            if (running == 0) break;
            if (sink.Cancelled()) return AddressError(url, "the transfer was cancelled");
            mc = curl_multi_poll(multi.get(), nullptr, 0, kPollMilliseconds, nullptr);
            if (mc != CURLM_OK) return AddressError(url, curl_multi_strerror(mc));
        }
        CURLcode result = CURLE_OK;
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi.get(), &left)) {
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == e) result = msg->data.result;
        }
        if (!t.failure) return std::move(t.failure);
        if (result != CURLE_OK) return curl_error(url, result, detail, limits);
        long code = 0;
        curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &code);
        if (code != 200) return status_error(url, code);
        return {};
    }

    CURLcode init_;
};

}  // namespace

std::unique_ptr<HttpClient> MakeSystemHttpClient() {
    // libcurl's process-wide set-up, once, whichever thread comes first; it
    // is never undone because transfers may run until the process ends.
    static std::once_flag once;
    static CURLcode init = CURLE_OK;
    std::call_once(once, [] { init = curl_global_init(CURL_GLOBAL_DEFAULT); });
    return std::make_unique<CurlHttpClient>(init);
}

}  // namespace brindle::offers
