/*
 * Test doubles and fixtures for the offer SDK tests. FakeHttpClient serves answers from a table
 * keyed by URL and records every request. It counts transfers that begin and that return, so a
 * test can tell when calls are in flight. RecordingStarter checks and writes the installer bytes
 * the way a real starter would, then records the path, the arguments and the written file instead
 * of running anything. CallbackRecorder collects the SDK's progress callbacks and lets a test
 * block until a finishing call arrives. The free helpers build fixed installer bodies, a two-slide
 * sample list whose digests match those bodies, signed list bytes, and two key pairs made once per
 * process.
 */
#include "offer_test_support.h"

#include <fstream>
#include <random>
#include <thread>

#include "offers/sha256.h"
#include "offers/signed_offer_list.h"

namespace brindle::offers::testing {

// Replaces any earlier answer for the same URL. It takes the same mutex as answer(), so setting
// answers while SDK threads are fetching does not race.
void FakeHttpClient::set(const std::string& url, Answer answer) {
    std::lock_guard lock(mutex_);
    answers_[url] = std::move(answer);
}

std::vector<std::string> FakeHttpClient::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

// answer() bumps begun_ under mutex_ and then notifies changed_, so the predicate sees each
// increment. The result is false only if `count` transfers have not begun within `limit`.
bool FakeHttpClient::wait_for_begun(int count, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return begun_ >= count; });
}

// Shared by Get and Download. The URL is recorded and begun_ is raised before the outcome is
// known, so requests() and begun() also include failed and hanging transfers. The answer is copied
// out under the lock and the lock is released before any hang, so other threads can still call
// set() or start transfers meanwhile.
Expected<std::vector<uint8_t>> FakeHttpClient::answer(std::string_view url, const HttpLimits& limits) {
    Answer found;
    {
        std::lock_guard lock(mutex_);
        requests_.emplace_back(url);
        ++begun_;
        const auto it = answers_.find(std::string(url));
        if (it == answers_.end()) {
            // A URL with no entry in the table fails like a missing page.
            found.error = "404 from " + std::string(url);
        } else {
            found = it->second;
        }
    }
    // Notified after the lock scope ends, so a woken waiter can take the mutex at once.
    changed_.notify_all();
    // A hanging answer polls every 2 ms. A null `cancelled` pointer means the transfer cannot be
    // cancelled, so only the time-out ends it. The message says which of the two ended it.
    if (found.hang) {
        const auto until = std::chrono::steady_clock::now() + limits.timeout;
        while (!(limits.cancelled && *limits.cancelled) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return make_error(limits.cancelled && *limits.cancelled ? "cancelled: " + std::string(url)
                                                                : "timed out: " + std::string(url));
    }
    if (!found.error.empty()) return make_error(found.error);
    // A set error wins over size. A body exactly max_bytes long is still accepted.
    if (found.body.size() > limits.max_bytes) return make_error("too large: " + std::string(url));
    return found.body;
}

Expected<std::vector<uint8_t>> FakeHttpClient::Get(std::string_view url, const HttpLimits& limits) {
    auto result = answer(url, limits);
    // Progress in four steps, as a download reports it.
    if (result && limits.progress) {
        // A 4000-byte body gives a chunk of 1000 and reports 1000, 2000, 3000 and 4000 of 4000. An
        // empty body skips the loop, so no progress is reported.
        const size_t chunk = std::max<size_t>(1, result->size() / 4);
        for (size_t at = 0; at < result->size(); at += chunk)
            limits.progress(at + std::min(chunk, result->size() - at), result->size());
    }
    // Counted after the progress calls. begun() minus returned() is the number of transfers still
    // running.
    ++returned_;
    return result;
}

// On failure, no file is created and the transfer is still counted as returned. The path holds
// UTF-8 bytes, so it goes through std::u8string to keep non-ASCII names intact.
Expected<void> FakeHttpClient::Download(std::string_view url, const std::string& path, const HttpLimits& limits) {
    auto body = answer(url, limits);
    if (!body) {
        ++returned_;
        return std::move(body).error();
    }
    std::ofstream file(std::filesystem::path(std::u8string(path.begin(), path.end())), std::ios::binary);
    const size_t chunk = std::max<size_t>(1, body->size() / 4);
    for (size_t at = 0; at < body->size(); at += chunk) {
        const size_t count = std::min(chunk, body->size() - at);
        file.write(reinterpret_cast<const char*>(body->data() + at), static_cast<std::streamsize>(count));
        if (limits.progress) limits.progress(at + count, body->size());
    }
    ++returned_;
    return {};
}

// The existence and digest checks come before any write. A second start at the same path, or bytes
// that don't hash to `digest`, are refused and nothing is recorded.
Status RecordingStarter::start(const std::string& path, std::span<const uint8_t> program, const Sha256Digest& digest,
                               const std::vector<std::string>& arguments) {
    // Written as the system's starter writes it, and refused the same way.
    const std::filesystem::path file(std::u8string(path.begin(), path.end()));
    if (std::filesystem::exists(file)) return make_error("installer " + path + ": exists already");
    const auto written = sha256(program);
    if (!written || *written != digest) return make_error("installer " + path + ": another digest");
    // The temporary stream is flushed and closed at the end of this statement, so read_whole on
    // the next line sees every byte.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(program.data()),
                                                static_cast<std::streamsize>(program.size()));
    Start start{path, arguments, read_whole(file)};
    std::lock_guard lock(mutex_);
    starts_.push_back(std::move(start));
    return {};
}

std::vector<RecordingStarter::Start> RecordingStarter::starts() const {
    std::lock_guard lock(mutex_);
    return starts_;
}

// The lambda captures `this`, so the recorder must outlive every thread that may still call the
// callback.
OfferCallback CallbackRecorder::callback() {
    return [this](std::u16string_view status, uint32_t progress, bool finish) {
        {
            std::lock_guard lock(mutex_);
            calls_.push_back({std::u16string(status), progress, finish});
        }
        changed_.notify_all();
    };
}

std::vector<CallbackCall> CallbackRecorder::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

// Done only when the most recent call has finish set; a finishing call followed by another would
// not count.
bool CallbackRecorder::wait_for_finish(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return !calls_.empty() && calls_.back().finish; });
}

TempFolder::TempFolder() {
    std::random_device random;
    // A random number in the name keeps folders from different tests apart.
    folder_ = std::filesystem::temp_directory_path() / ("brindle-offer-test-" + std::to_string(random()));
    std::filesystem::create_directories(folder_);
}

// The error_code overload keeps the destructor from throwing when removal fails.
TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

// Returns UTF-8 bytes in a std::string, the form that Download and start convert back with
// std::u8string.
std::string TempFolder::path() const {
    const std::u8string text = folder_.u8string();
    return std::string(text.begin(), text.end());
}

std::vector<uint8_t> read_whole(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The body is deterministic: 4000 + 100·n bytes, with byte i equal to (i·7 + n) mod 256. For n = 1
// it is 4100 bytes starting 1, 8, 15. A served installer_body(n) therefore matches the digest that
// box(n, …) stores.
std::vector<uint8_t> installer_body(int n) {
    std::vector<uint8_t> body(4000 + static_cast<size_t>(n) * 100);
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<uint8_t>(i * 7 + static_cast<size_t>(n));
    return body;
}

namespace {

OfferCheckBox box(int n, std::u16string title, std::vector<std::string> arguments) {
    OfferCheckBox result;
    result.title = std::move(title);
    result.installer_url = "https://cdn.example/" + std::to_string(n) + ".exe";
    result.sha256 = sha256(installer_body(n)).value();
    result.arguments = std::move(arguments);
    return result;
}

}  // namespace

// The names and arguments include Cyrillic text, quotes, backslashes, an ampersand and a
// semicolon, to exercise text encoding and argument passing.
OfferList sample_list(int64_t expires) {
    OfferList list;
    list.expires = expires;
    OfferSlide first;
    first.name = u"Photo Tool";
    first.description = u"Edits photos";
    first.licence_urls = {{"https://photo.example/licence", u"Photo Tool"}};
    first.privacy_urls = {{"https://photo.example/privacy", u"Photo Tool"}};
    first.check_boxes = {box(1, u"Install Photo Tool", {"/S", "/dir=C:\\Program Files\\Photo & Co"}),
                         box(2, u"Install Photo Tool's plug-ins", {})};
    OfferSlide second;
    second.name = u"Музыка";
    second.check_boxes = {box(3, u"Установить плеер", {"--quiet", "a \"quoted\" arg; rm -rf /"})};
    list.slides = {first, second};
    return list;
}

// Signs the exact list bytes and throws on failure, so a broken key stops the test instead of
// yielding an unsigned list.
std::vector<uint8_t> sign_list(const std::string& list_bytes, const P256KeyPair& key) {
    auto signature = sign_p256_sha256(key, bytes_of(list_bytes));
    if (!signature) throw std::runtime_error(signature.error().message);
    return bytes_of(write_signed_offer_list(bytes_of(list_bytes), *signature));
}

const P256KeyPair& test_key() {
    // Generated on first use and kept for the whole process. other_key holds its own separately
    // generated pair.
    static const P256KeyPair key = generate_p256_key_pair().value();
    return key;
}

const P256KeyPair& other_key() {
    static const P256KeyPair key = generate_p256_key_pair().value();
    return key;
}

}  // namespace brindle::offers::testing
