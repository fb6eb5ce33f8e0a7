/*
 * Runs the SDK. Init stores a checked place identifier, LoadSettingsSync fetches and opens the
 * signed list and builds the records the caller may tick, InstallAsync copies the ticked check
 * boxes into a new OfferInstallRun, and Finalize ends everything. One mutex guards the shared
 * state, but the network fetch and the stopping of runs happen outside it, so another thread or a
 * callback can still enter the SDK meanwhile. The atomic cancelled_ is handed to the fetch so that
 * Finalize can flag it.
 */
#include "offers/offer_sdk.h"

#include "base/text.h"
#include "offers/signed_offer_list.h"

namespace brindle::offers {

namespace {

constexpr size_t kMaxPlaceLength = 64;

bool is_place_character(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.' ||
           c == u'_' || c == u'-';
}

}  // namespace

OfferSdk::OfferSdk(OfferSettings settings, OfferSdkServices services)
    : settings_(std::move(settings)), services_(std::move(services)) {}

OfferSdk::~OfferSdk() { Finalize(); }

bool OfferSdk::Init(std::u16string_view place) {
    if (place.empty() || place.size() > kMaxPlaceLength) return false;
    for (char16_t c : place)
        if (!is_place_character(c)) return false;
    std::lock_guard lock(mutex_);
    place_ = utf16_to_utf8(place);
    return true;
}

std::string OfferSdk::list_address() const {
    std::string address = settings_.service_url;
    // The place holds only characters that need no escaping in a query.
    if (settings_.send_place && !place_.empty())
        address += (address.find('?') == std::string::npos ? "?place=" : "&place=") + place_;
    return address;
}

TC32Slides* OfferSdk::LoadSettingsSync() {
    std::string address;
    {
        std::lock_guard lock(mutex_);
        if (finalized_) return nullptr;
        // The old records go now, as the boundary promises; runs already
        // started hold their own copies of what was chosen.
        records_.reset();
        list_ = {};
        if (!settings_.has_service()) {
            last_error_ = "no offer service is configured";
            return nullptr;
        }
        address = list_address();
    }
    // The fetch runs without the lock; limits.cancelled points at cancelled_, which Finalize sets.
    HttpLimits limits;
    limits.timeout = settings_.timeout;
    limits.max_bytes = kMaxSignedListBytes;
    limits.cancelled = &cancelled_;
    auto body = services_.http->Get(address, limits);
    Expected<OfferList> list = body ? open_signed_offer_list(*body, settings_.public_key, services_.now())
                                    : Expected<OfferList>(std::move(body).error());

    std::lock_guard lock(mutex_);
    // Finalize may have run during the fetch, and its result is then dropped.
    if (finalized_) return nullptr;
    if (!list) {
        last_error_ = list.error().message;
        return nullptr;
    }
    bool any_box = false;
    // A list whose slides all have empty check_boxes arrays counts as holding no offers.
    for (const auto& slide : list->slides) any_box = any_box || !slide.check_boxes.empty();
    if (!any_box) {
        last_error_ = "the offer list holds no offers";
        return nullptr;
    }
    last_error_.clear();
    list_ = std::move(list).value();
    records_ = std::make_unique<OfferRecords>(list_);
    return records_->slides();
}

bool OfferSdk::InstallAsync(const TC32Slides* slides, OfferCallback callback) {
    if (!callback) return false;
    std::lock_guard lock(mutex_);
    if (finalized_) return false;
    InstallJob job;
    // The choice is copied out of list_, so a later load or Finalize does not change what this run
    // installs. Records that are not from the last load give an empty job, which still runs and
    // finishes.
    if (records_ && records_->owns(slides)) {
        for (const auto& position : records_->checked())
            job.chosen.push_back(list_.slides[position.slide].check_boxes[position.box]);
    }
    job.callback = std::move(callback);
    job.download_folder = services_.download_folder;
    // Runs are numbered from 1, so the first run's files use the prefix offer1.
    job.file_prefix = "offer" + std::to_string(++run_count_);
    job.timeout = settings_.timeout;
    runs_.push_back(std::make_unique<OfferInstallRun>(std::move(job), *services_.http, *services_.starter));
    return true;
}

void OfferSdk::Finalize() {
    std::vector<std::unique_ptr<OfferInstallRun>> runs;
    {
        std::lock_guard lock(mutex_);
        if (finalized_) return;
        finalized_ = true;
        cancelled_ = true;
        runs.swap(runs_);
        records_.reset();
        list_ = {};
    }
    // Outside the lock: a callback that is running may call into the SDK.
    for (auto& run : runs) run->stop();
}

std::string OfferSdk::last_error() const {
    std::lock_guard lock(mutex_);
    return last_error_;
}

}  // namespace brindle::offers
