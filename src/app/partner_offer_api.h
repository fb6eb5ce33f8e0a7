#pragma once
// The partner-offer SDK as the main window sees it: its four functions,
// bound by the program (to the real SDK) or by a test (to a fake one). An
// empty table means there is no SDK: no offers are loaded and no offers
// page is shown.

#include <cstdint>
#include <functional>

#include "offers/c32_api.h"

namespace brindle {

struct PartnerOfferApi {
    // c32ApiInit: applies the place identifier.
    std::function<uint32_t(const char16_t* place)> ApiInit;
    // c32LoadSettingsSync: blocks while the offers are fetched; null when
    // there are none.
    std::function<TC32Slides*()> LoadSettingsSync;
    // c32InstallAsync: returns at once; SDK threads report through
    // `callback`.
    std::function<uint32_t(TC32Slides* slides, TC32InstallCallback callback)> InstallAsync;
    // c32Finalize: cancels transfers in progress and releases the SDK.
    std::function<uint32_t()> Finalize;

    // Offers can be fetched and installed only with all three of these.
    bool Bound() const { return LoadSettingsSync && InstallAsync && Finalize; }
};

// The place identifier the window passes to the SDK.
inline constexpr char16_t kPartnerOfferPlace[] = u"389";

}  // namespace brindle
