// The four C functions over one process-wide OfferSdk. This is the only
// process-wide state of the offers code, and it has to be: the boundary is
// a plain C interface (the one a DLL exports), whose functions carry no
// handle for the caller to keep.
//
// The SDK is built by c32ApiInit from "brindle-offers.ini" next to the
// running program, the system's HTTPS client and the system's starter. It
// is held by a shared pointer so that c32Finalize, which may come from
// another thread or from inside the install callback, can cancel a load in
// progress without freeing the SDK under it.

#include <ctime>
#include <memory>
#include <mutex>
#include <string>

#include "offers/c32_api.h"
#include "offers/c32_settings.h"
#include "offers/offer_sdk.h"
#include "offers/offer_system_folders.h"
#include "platform/native_file_system.h"

namespace {

using namespace brindle;
using namespace brindle::offers;

struct C32Sdk {
    std::unique_ptr<HttpClient> http;
    std::unique_ptr<InstallerStarter> starter;
    std::unique_ptr<OfferSdk> sdk;

    ~C32Sdk() { sdk.reset(); }  // the SDK's threads end before the services go
};

std::mutex g_mutex;
std::shared_ptr<C32Sdk> g_sdk;

std::shared_ptr<C32Sdk> current() {
    std::lock_guard lock(g_mutex);
    return g_sdk;
}

std::shared_ptr<C32Sdk> make_sdk() {
    OfferSettings settings;
    auto fs = make_native_file_system();
    if (auto folder = running_program_folder()) {
        // A settings file with a mistake leaves the SDK without a service:
        // offers are optional and never worth stopping the installer for.
        if (auto loaded = load_offer_settings(*fs, *folder)) settings = std::move(loaded).value();
    }
    std::string download_folder;
    if (settings.has_service()) {
        auto folder = make_download_folder();
        if (folder)
            download_folder = std::move(folder).value();
        else
            settings = OfferSettings{};  // nowhere safe to put installers
    }
    auto result = std::make_shared<C32Sdk>();
    result->http = MakeSystemHttpClient();
    result->starter = make_system_installer_starter();
    OfferSdkServices services{result->http.get(), result->starter.get(), download_folder,
                              [] { return static_cast<int64_t>(std::time(nullptr)); }};
    result->sdk = std::make_unique<OfferSdk>(std::move(settings), std::move(services));
    return result;
}

}  // namespace

extern "C" {

uint32_t C32_CALL c32ApiInit(const char16_t* place) {
    std::shared_ptr<C32Sdk> sdk;
    {
        std::lock_guard lock(g_mutex);
        if (!g_sdk) g_sdk = make_sdk();
        sdk = g_sdk;
    }
    return place != nullptr && sdk->sdk->Init(place) ? 1 : 0;
}

TC32Slides* C32_CALL c32LoadSettingsSync() {
    const auto sdk = current();
    return sdk ? sdk->sdk->LoadSettingsSync() : nullptr;
}

uint32_t C32_CALL c32InstallAsync(TC32Slides* slides, TC32InstallCallback callback) {
    const auto sdk = current();
    if (!sdk || callback == nullptr) return 0;
    OfferCallback relay = [callback](std::u16string_view status, uint32_t progress, bool finish) {
        const std::u16string text(status);
        callback(text.c_str(), progress, finish ? 1 : 0);
    };
    return sdk->sdk->InstallAsync(slides, std::move(relay)) ? 1 : 0;
}

uint32_t C32_CALL c32Finalize() {
    std::shared_ptr<C32Sdk> sdk;
    {
        std::lock_guard lock(g_mutex);
        sdk.swap(g_sdk);
    }
    if (!sdk) return 0;
    sdk->sdk->Finalize();
    return 1;
}

}  // extern "C"

namespace brindle::offers {

std::vector<std::u16string> c32_suppressed_offers() {
    const auto sdk = current();
    return sdk ? sdk->sdk->settings().suppressed_offers : std::vector<std::u16string>{};
}

}  // namespace brindle::offers
