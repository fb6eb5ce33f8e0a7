/*
 * Collects a response body in bytes_ or, once OpenFile has succeeded, in a file. Both paths are
 * guarded the same way: Announce refuses an announced size over the limit, each Append checks
 * cancellation and the remaining allowance and then feeds the progress callback, and Finish
 * flushes and closes the file. The destructor removes the file unless Finish succeeded, so Finish
 * must be the last call.
 */
#include "offers/http_body_sink.h"

#include <cerrno>
#include <cstring>

#include "base/text.h"
#include "offers/http_url.h"

namespace brindle::offers {
namespace {

std::FILE* open_for_writing(const std::string& path) {
#ifdef _WIN32
    std::u16string wide = utf8_to_utf16(path);
    return _wfopen(reinterpret_cast<const wchar_t*>(wide.c_str()), L"wb");
#else
    return std::fopen(path.c_str(), "wb");
#endif
}

void remove_file(const std::string& path) {
#ifdef _WIN32
    std::u16string wide = utf8_to_utf16(path);
    _wremove(reinterpret_cast<const wchar_t*>(wide.c_str()));
#else
    std::remove(path.c_str());
#endif
}

std::string limit_text(uint64_t max_bytes) { return "the body is larger than the limit of " + std::to_string(max_bytes) + " bytes"; }

}  // namespace

Status HttpBodySink::OpenFile(const std::string& path) {
    file_ = open_for_writing(path);
    if (!file_) {
        int err = errno;
        return make_error("cannot create \"" + path + "\" for the download of \"" + url_ + "\": " + std::strerror(err));
    }
    path_ = path;
    return {};
}

HttpBodySink::~HttpBodySink() {
    if (!finished_) CloseAndRemove();
}

void HttpBodySink::CloseAndRemove() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!path_.empty()) {
        remove_file(path_);
        path_.clear();
    }
}

// A null flag means the transfer can never be cancelled.
bool HttpBodySink::Cancelled() const { return limits_.cancelled && limits_.cancelled->load(); }

Status HttpBodySink::Announce(uint64_t total) {
    if (total > limits_.max_bytes) return AddressError(url_, limit_text(limits_.max_bytes));
    total_ = total;
    if (limits_.progress) limits_.progress(received_, total_);
    return {};
}

Status HttpBodySink::Append(const uint8_t* data, size_t size) {
    if (Cancelled()) return AddressError(url_, "the transfer was cancelled");
    // Written as a subtraction so that no sum can overflow; received_ never passes max_bytes, so
    // the difference cannot wrap. With a limit of 100 and 90 received, a chunk of 11 is refused
    // and a chunk of 10 is accepted.
    if (size > limits_.max_bytes - received_) return AddressError(url_, limit_text(limits_.max_bytes));
    if (file_) {
        if (size != 0 && std::fwrite(data, 1, size, file_) != size) {
            return make_error("cannot write to \"" + path_ + "\" during the download of \"" + url_ + "\"");
        }
    } else {
        bytes_.insert(bytes_.end(), data, data + size);
    }
    received_ += size;
    if (limits_.progress) limits_.progress(received_, total_);
    return {};
}

Status HttpBodySink::Finish() {
    if (file_) {
        bool ok = std::fflush(file_) == 0;
        // fclose runs even when the flush failed. On either failure finished_ stays false, so the
        // destructor still removes the partial file.
        ok = std::fclose(file_) == 0 && ok;
        file_ = nullptr;
        if (!ok) return make_error("cannot write to \"" + path_ + "\" during the download of \"" + url_ + "\"");
    }
    finished_ = true;
    return {};
}

}  // namespace brindle::offers
