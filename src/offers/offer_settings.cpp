/*
 * Builds the offer settings. built_in_offer_settings checks the compiled-in address and key, and
 * narrow_offer_settings lets the INI file's bytes only reduce them. A file that names a
 * built-in-only key, or holds a value outside its range, fails as a whole with an error naming the
 * setting instead of being partly applied.
 */
#include "offers/offer_settings.h"

#include "base/text.h"
#include "ini/mem_ini_file.h"

namespace brindle::offers {

namespace {

namespace names = offer_setting_names;

constexpr int64_t kMinTimeoutMs = 1000;
constexpr int kMaxSuppressedOffers = 64;

// What earlier versions read from the file; now only built in.
constexpr std::u16string_view kBuiltInOnly[] = {u"ServiceUrl", u"PublicKey", u"PublicKeyFile"};

Error setting_error(std::u16string_view name, const std::string& what) {
    return make_error("brindle-offers.ini: " + utf16_to_utf8(name) + ": " + what);
}

Expected<int64_t> read_number(const TRVMemIniFile& ini, std::u16string_view name, int64_t fallback, int64_t low,
                              int64_t high) {
    // A blank or absent value means the fallback. Only digits are accepted, so a sign, an inner
    // space or a hex value is an error.
    const std::u16string text(trim(ini.ReadString(names::kSection, name, u"")));
    if (text.empty()) return fallback;
    const std::string range = "not a number from " + std::to_string(low) + " to " + std::to_string(high);
    int64_t value = 0;
    for (char16_t c : text) {
        // Testing value > high before each step keeps the number small: with high 30000 it reaches
        // at most 300009, and then the next digit or the final check rejects it.
        if (c < u'0' || c > u'9' || value > high) return setting_error(name, range);
        value = value * 10 + (c - u'0');
    }
    if (value < low || value > high) return setting_error(name, range);
    return value;
}

}  // namespace

Expected<OfferSettings> built_in_offer_settings(std::string_view service_url, std::string_view public_key_hex) {
    OfferSettings settings;
    // Either part empty gives default settings without a service, not an error.
    if (service_url.empty() || public_key_hex.empty()) return settings;
    if (!service_url.starts_with("https://") && !service_url.starts_with("http://"))
        return make_error("the built-in offer service is not an http:// or https:// address");
    if (public_key_hex.size() != kP256PointSize * 2)
        return make_error("the built-in offer key is not 130 hexadecimal digits");
    auto key = parse_public_key(public_key_hex);
    if (!key) return make_error("the built-in offer key: " + key.error().message);
    settings.service_url = std::string(service_url);
    settings.public_key = *key;
    return settings;
}

Expected<OfferSettings> narrow_offer_settings(OfferSettings built, std::span<const uint8_t> file) {
    TRVMemIniFile ini(nullptr);
    ini.SetDataString(decode_text_file(file, TextEncoding::Utf8, TRVMemIniFile::kDefaultCodePage).text);

    // Any non-empty value under these names fails the file, even one that repeats the built-in
    // value.
    for (const std::u16string_view name : kBuiltInOnly) {
        if (!ini.ReadString(names::kSection, name, u"").empty())
            return setting_error(name, "the offer service and its key are built into the program, not read from "
                                       "this file");
    }
    OfferSettings settings = std::move(built);
    BRINDLE_TRY(const int64_t enabled, read_number(ini, names::kEnabled, 1, 0, 1));
    if (enabled == 0) {
        settings.service_url.clear();
        settings.public_key = {};
    }
    // The built-in timeout is both the fallback and the ceiling, so TimeoutMs can only shorten it:
    // with 30000 built in, 5000 is taken and 40000 is an error.
    BRINDLE_TRY(const int64_t timeout, read_number(ini, names::kTimeoutMs, settings.timeout.count(), kMinTimeoutMs,
                                                   settings.timeout.count()));
    settings.timeout = std::chrono::milliseconds(timeout);
    BRINDLE_TRY(const int64_t send_place, read_number(ini, names::kSendPlace, 1, 0, 1));
    if (send_place == 0) settings.send_place = false;
    for (int i = 1; i <= kMaxSuppressedOffers; ++i) {
        const std::u16string name = std::u16string(names::kSuppressedOffer) + utf8_to_utf16(std::to_string(i));
        const std::u16string text = ini.ReadString(names::kSection, name, u"");
        // Numbering stops at the first missing or empty entry: if SuppressedOffer1 and 2 are
        // present and 3 is absent, 4 is never read.
        if (text.empty()) break;
        settings.suppressed_offers.push_back(text);
    }
    return settings;
}

}  // namespace brindle::offers
