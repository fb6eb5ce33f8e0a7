#include "offers/offer_install_run.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "offers/sha256.h"

namespace brindle::offers {

namespace {

struct Report {
    std::u16string status;
    uint32_t progress = 0;
    bool finish = false;
};

}  // namespace

struct OfferInstallRun::Shared {
    InstallJob job;
    std::atomic<bool> cancelled{false};

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Report> reports;
    bool stopped = false;      // no new callback call may begin
    bool in_callback = false;  // the report thread is inside the callback
    bool finished = false;     // the last call has returned

    void post(Report report) {
        {
            std::lock_guard lock(mutex);
            reports.push_back(std::move(report));
        }
        changed.notify_all();
    }
};

namespace {

#ifdef _WIN32
constexpr const char* kInstallerSuffix = ".exe";
constexpr char kSeparator = '\\';
#else
constexpr const char* kInstallerSuffix = "";
constexpr char kSeparator = '/';
#endif

// Downloads, checks and starts one installer; true when it was started.
bool install_one(OfferInstallRun::Shared& shared, HttpClient& http, InstallerStarter& starter,
                 const OfferCheckBox& box, size_t index) {
    // The file name is ours, never taken from the address or the service.
    const std::string path = shared.job.download_folder + kSeparator + shared.job.file_prefix + "-" +
                             std::to_string(index + 1) + kInstallerSuffix;
    uint32_t shown = 0;
    HttpLimits limits;
    limits.timeout = shared.job.timeout;
    limits.cancelled = &shared.cancelled;
    limits.progress = [&](uint64_t received, uint64_t total) {
        if (total == 0) return;
        // 100 is kept for "started"; the bar never goes back.
        const uint32_t percent = static_cast<uint32_t>(std::min<uint64_t>(99, received * 100 / total));
        if (percent > shown) {
            shown = percent;
            shared.post({box.title, percent, false});
        }
    };
    // Downloaded into memory (the size limit holds there too) and checked
    // before a file exists; the starter writes it, checks it again through
    // the handle that holds it and starts it while it is held.
    auto body = http.Get(box.installer_url, limits);
    if (!body || shared.cancelled) return false;
    const auto digest = sha256(*body);
    if (!digest || *digest != box.sha256) return false;
    if (!starter.start(path, *body, box.sha256, box.arguments)) return false;
    shared.post({box.title, 100, false});
    return true;
}

void transfer_main(std::shared_ptr<OfferInstallRun::Shared> shared, HttpClient* http, InstallerStarter* starter) {
    const auto& chosen = shared->job.chosen;
    size_t started = 0;
    for (size_t i = 0; i < chosen.size() && !shared->cancelled; ++i) {
        shared->post({chosen[i].title, 0, false});
        if (install_one(*shared, *http, *starter, chosen[i], i)) ++started;
    }
    const uint32_t share = chosen.empty() ? 100 : static_cast<uint32_t>(started * 100 / chosen.size());
    shared->post({u"", share, true});
}

void report_main(std::shared_ptr<OfferInstallRun::Shared> shared) {
    std::unique_lock lock(shared->mutex);
    for (;;) {
        shared->changed.wait(lock, [&] { return shared->stopped || !shared->reports.empty(); });
        if (shared->stopped) return;
        Report report = std::move(shared->reports.front());
        shared->reports.pop_front();
        shared->in_callback = true;
        lock.unlock();
        shared->job.callback(report.status, report.progress, report.finish);
        lock.lock();
        shared->in_callback = false;
        if (report.finish) {
            shared->finished = true;
            shared->changed.notify_all();
            return;
        }
    }
}

}  // namespace

OfferInstallRun::OfferInstallRun(InstallJob job, HttpClient& http, InstallerStarter& starter)
    : shared_(std::make_shared<Shared>()) {
    shared_->job = std::move(job);
    reporter_ = std::thread(report_main, shared_);
    transfer_ = std::thread(transfer_main, shared_, &http, &starter);
}

OfferInstallRun::~OfferInstallRun() { stop(); }

void OfferInstallRun::stop() {
    if (stopped_) return;
    stopped_ = true;
    // Reports stop first, so that a cancelled run reports nothing more
    // (not even its end) while its transfer is being wound up.
    bool inside = false;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stopped = true;
        inside = shared_->in_callback;
    }
    shared_->changed.notify_all();
    shared_->cancelled = true;
    transfer_.join();
    // A report thread inside the callback may be waiting for this very
    // thread; it returns on its own and then only touches `shared_`.
    if (inside)
        reporter_.detach();
    else
        reporter_.join();
}

bool OfferInstallRun::finished() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->finished;
}

}  // namespace brindle::offers
