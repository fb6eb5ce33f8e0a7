#pragma once
// Where the offers come from. Nothing about the offer service is built into
// the program: its address and its signing key are read from
// "brindle-offers.ini" in the program's own folder, section [Offers]:
//
//   ServiceUrl=https://offers.example.org/brindle/list   the signed list
//   PublicKey=04…                  the service's P-256 key, 130 hex digits
//   PublicKeyFile=offers-key.pem   …or a PEM "PUBLIC KEY" file beside the ini
//                                  (a bare file name; PublicKey wins)
//   TimeoutMs=30000                every transfer's limit, 1000..600000
//   SendPlace=1                    1: the place identifier is added to the
//                                  address as "place=…"; 0: never sent
//   SuppressedOffer1=…             offer lines the window never shows,
//   SuppressedOffer2=…             numbered from 1 without gaps (none by default)
//
// No file, or no ServiceUrl: no service, and no offers are ever fetched.
// A file that names a service but holds a bad value is an error, so that a
// mistake is reported rather than silently ignored.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"
#include "offers/public_key.h"

namespace brindle {
class FileSystem;
}

namespace brindle::offers {

inline constexpr std::u16string_view kOfferSettingsFileName = u"brindle-offers.ini";

namespace offer_setting_names {
inline constexpr std::u16string_view kSection = u"Offers";
inline constexpr std::u16string_view kServiceUrl = u"ServiceUrl";
inline constexpr std::u16string_view kPublicKey = u"PublicKey";
inline constexpr std::u16string_view kPublicKeyFile = u"PublicKeyFile";
inline constexpr std::u16string_view kTimeoutMs = u"TimeoutMs";
inline constexpr std::u16string_view kSendPlace = u"SendPlace";
inline constexpr std::u16string_view kSuppressedOffer = u"SuppressedOffer";  // + 1, 2, …
}  // namespace offer_setting_names

struct OfferSettings {
    std::string service_url;  // empty: no service
    P256PublicKey public_key{};
    std::chrono::milliseconds timeout{30000};
    bool send_place = true;
    std::vector<std::u16string> suppressed_offers;

    bool has_service() const { return !service_url.empty(); }
};

// Reads the settings file in `folder`. A missing file gives the defaults
// (no service).
Expected<OfferSettings> load_offer_settings(FileSystem& fs, std::u16string_view folder);

}  // namespace brindle::offers
