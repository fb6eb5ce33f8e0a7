#pragma once
// One partner installation started by InstallAsync, on two threads of its
// own:
//  - the transfer thread downloads each chosen installer, checks its digest
//    and starts it; it never calls the caller's code, so it can always be
//    cancelled and joined;
//  - the report thread hands the transfer thread's reports to the callback,
//    one at a time and in order, ending with exactly one call with
//    finish = true and an empty status.
// The split exists because the callback may block until the caller's own
// thread has handled it (the window sends itself a message and waits), and
// that same thread may then call Finalize: waiting for a thread that is
// inside the callback would never end. stop() therefore joins the transfer
// thread and leaves a report thread that is inside the callback to return
// from it on its own; that thread touches only the run's shared state
// afterwards.
//
// Reports, per chosen installer: its title with 0..99 while it downloads
// (never going back), and 100 once it has been verified and started; an
// installer that fails to download, fails its digest or does not start
// stays below 100. The last call's progress is the share of chosen
// installers that were started (100 when none was chosen).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "offers/http_client.h"
#include "offers/installer_starter.h"
#include "offers/offer_list.h"

namespace brindle::offers {

using OfferCallback = std::function<void(std::u16string_view status, uint32_t progress, bool finish)>;

struct InstallJob {
    std::vector<OfferCheckBox> chosen;
    OfferCallback callback;
    std::string download_folder;  // native, UTF-8
    std::string file_prefix;      // unique per run inside the folder
    std::chrono::milliseconds timeout{30000};
};

class OfferInstallRun {
public:
    // `http` and `starter` must outlive stop() (or the destructor).
    OfferInstallRun(InstallJob job, HttpClient& http, InstallerStarter& starter);
    ~OfferInstallRun();
    OfferInstallRun(const OfferInstallRun&) = delete;
    OfferInstallRun& operator=(const OfferInstallRun&) = delete;

    // Stops the reports (no callback call begins once it has been called;
    // one already under way may still be running), cancels the transfer in
    // progress and waits for the transfer thread. May be called from
    // inside the callback.
    void stop();
    // The last call (finish = true) has returned.
    bool finished() const;

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
    std::thread transfer_;
    std::thread reporter_;
    bool stopped_ = false;
};

}  // namespace brindle::offers
