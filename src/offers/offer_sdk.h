#pragma once
// The partner-offer SDK behind the four C functions (c32_api.h): fetches the
// signed offer list from the configured service, hands it out as records,
// and installs the chosen offers on threads of its own.
//
// Everything it talks to is passed in, so tests and programs can build one
// with their own settings, HTTP client and starter; c32_api.cpp builds the
// one process-wide instance over the system's services.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "offers/c32_api.h"
#include "offers/http_client.h"
#include "offers/installer_starter.h"
#include "offers/offer_install_run.h"
#include "offers/offer_list.h"
#include "offers/offer_records.h"
#include "offers/offer_settings.h"

namespace brindle::offers {

struct OfferSdkServices {
    HttpClient* http = nullptr;           // must outlive the SDK
    InstallerStarter* starter = nullptr;  // must outlive the SDK
    std::string download_folder;          // a private folder, native UTF-8
    std::function<int64_t()> now;         // Unix time in seconds
};

class OfferSdk {
public:
    OfferSdk(OfferSettings settings, OfferSdkServices services);
    ~OfferSdk();  // Finalize()
    OfferSdk(const OfferSdk&) = delete;
    OfferSdk& operator=(const OfferSdk&) = delete;

    // Applies the place identifier: 1 to 64 letters, digits, '.', '_' or
    // '-'; anything else is not applied (and never sent).
    bool Init(std::u16string_view place);
    // Fetches and checks the offer list, blocking; null when no service is
    // configured, on any failure (see last_error()), when the list holds no
    // check box, or after Finalize. The records stay valid until the next
    // call or Finalize.
    TC32Slides* LoadSettingsSync();
    // Copies the choice made in `slides` (the records of the last load;
    // anything else counts as nothing chosen) and starts installing on the
    // SDK's threads. False, and no call of `callback`, only when
    // `callback` is empty or the SDK has been finalized.
    bool InstallAsync(const TC32Slides* slides, OfferCallback callback);
    // Stops the reports (no callback call begins once it has been called;
    // one under way may still be running), cancels transfers in progress,
    // waits for the SDK's transfer threads and releases the records. May be
    // called from inside the callback. Later calls do nothing.
    void Finalize();

    const OfferSettings& settings() const { return settings_; }
    // Why the last load gave no offers (empty when it gave some).
    std::string last_error() const;

private:
    std::string list_address() const;

    const OfferSettings settings_;
    const OfferSdkServices services_;
    std::atomic<bool> cancelled_{false};

    mutable std::mutex mutex_;
    bool finalized_ = false;
    std::string place_;
    std::string last_error_;
    OfferList list_;
    std::unique_ptr<OfferRecords> records_;
    std::vector<std::unique_ptr<OfferInstallRun>> runs_;
    uint32_t run_count_ = 0;
};

}  // namespace brindle::offers
