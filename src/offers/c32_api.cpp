// The four C functions over one process-wide OfferSdk. This is the only
// process-wide state of the offers code, and it has to be: the boundary is
// a plain C interface (the one a DLL exports), whose functions carry no
// handle for the caller to keep.
//
// The SDK is built by c32ApiInit from the offer service compiled into the
// program, narrowed by "brindle-offers.ini" next to the running program,
// with the system's HTTPS client and the system's starter. It is held by a
// shared pointer so that c32Finalize, which may come from another thread or
// from inside the install callback, can cancel a load in progress without
// freeing the SDK under it.

#include <ctime>
#include <memory>
#include <mutex>
#include <string>

#include "offers/c32_api.h"
#include "offers/c32_settings.h"
#include "offers/offer_sdk.h"
#include "offers/offer_settings_file.h"
#include "offers/offer_system_folders.h"

// The build settings (empty: no service); see the top CMakeLists.txt.
#ifndef BRINDLE_OFFER_SERVICE_URL
#define BRINDLE_OFFER_SERVICE_URL ""
#endif
#ifndef BRINDLE_OFFER_PUBLIC_KEY
#define BRINDLE_OFFER_PUBLIC_KEY ""
#endif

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

struct ProgramOfferSettings {
    OfferSettings settings;
    std::string note;
};

ProgramOfferSettings load_program_settings() {
    auto built = built_in_offer_settings(BRINDLE_OFFER_SERVICE_URL, BRINDLE_OFFER_PUBLIC_KEY);
    if (!built) return {OfferSettings{}, "no partner offers: " + built.error().message};
    auto folder = running_program_folder();
    if (!folder) return {std::move(built).value(), {}};
    // A file that is refused (someone else's, open to others, a link) is
    // ignored: it could only have taken offers away.
    auto file = read_offer_settings_file(*folder);
    if (!file) return {std::move(built).value(), file.error().message + "; it is ignored"};
    if (!*file) return {std::move(built).value(), {}};
    // A file of the user's with a mistake turns offers off: that is the
    // most it could have asked for, and offers are never worth stopping
    // the installer for.
    auto narrowed = narrow_offer_settings(std::move(built).value(), **file);
    if (!narrowed) return {OfferSettings{}, narrowed.error().message + "; no partner offers"};
    return {std::move(narrowed).value(), {}};
}

// Read once per process: the window asks for the suppressed lines before
// c32ApiInit, and a note is told once.
const ProgramOfferSettings& program_settings() {
    static const ProgramOfferSettings settings = load_program_settings();
    return settings;
}

std::shared_ptr<C32Sdk> make_sdk() {
    OfferSettings settings = program_settings().settings;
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

std::vector<std::u16string> c32_suppressed_offers() { return program_settings().settings.suppressed_offers; }

std::string c32_settings_note() { return program_settings().note; }

}  // namespace brindle::offers
