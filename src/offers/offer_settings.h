#pragma once
// Where the offers come from. The offer service's address and the key its
// lists are signed with are build settings, compiled into the program (the
// CMake cache variables BRINDLE_OFFER_SERVICE_URL and
// BRINDLE_OFFER_PUBLIC_KEY; empty in our builds). Without both there is no
// service, and no offers are ever fetched.
//
// "brindle-offers.ini" beside the program can only take away: anyone who
// can write into the folder the program was downloaded to can drop one
// there. Section [Offers]:
//
//   Enabled=0          no offers at all (1, the default, changes nothing)
//   TimeoutMs=5000     a shorter limit for every transfer, from 1000 up to
//                      the built-in one (30000)
//   SendPlace=0        the place identifier is never sent (1 changes
//                      nothing)
//   SuppressedOffer1=… offer lines the window never shows, numbered from
//   SuppressedOffer2=… 1 without gaps (none by default)
//
// A file that names a service or a key (ServiceUrl, PublicKey,
// PublicKeyFile, as earlier versions read them) or holds a bad value is an
// error, so that a mistake is reported rather than silently ignored.

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"
#include "offers/public_key.h"

namespace brindle::offers {

inline constexpr std::u16string_view kOfferSettingsFileName = u"brindle-offers.ini";
inline constexpr std::chrono::milliseconds kDefaultOfferTimeout{30000};

namespace offer_setting_names {
inline constexpr std::u16string_view kSection = u"Offers";
inline constexpr std::u16string_view kEnabled = u"Enabled";
inline constexpr std::u16string_view kTimeoutMs = u"TimeoutMs";
inline constexpr std::u16string_view kSendPlace = u"SendPlace";
inline constexpr std::u16string_view kSuppressedOffer = u"SuppressedOffer";  // + 1, 2, …
}  // namespace offer_setting_names

struct OfferSettings {
    std::string service_url;  // empty: no service
    P256PublicKey public_key{};
    std::chrono::milliseconds timeout = kDefaultOfferTimeout;
    bool send_place = true;
    std::vector<std::u16string> suppressed_offers;

    bool has_service() const { return !service_url.empty(); }
};

// The settings built into the program: a service only when both the
// address (http:// or https://) and the key (130 hex digits, "04…") are
// given. Either empty: no service. A bad address or key is an error.
Expected<OfferSettings> built_in_offer_settings(std::string_view service_url, std::string_view public_key_hex);

// `built` narrowed by the settings file's bytes (UTF-8, a byte-order mark
// allowed): offers off, a shorter time-out, no place sent, lines
// suppressed. Never a service, a key or a longer time-out.
Expected<OfferSettings> narrow_offer_settings(OfferSettings built, std::span<const uint8_t> file);

}  // namespace brindle::offers
