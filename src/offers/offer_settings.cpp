#include "offers/offer_settings.h"

#include "base/path.h"
#include "base/text.h"
#include "ini/mem_ini_file.h"
#include "platform/file_util.h"

namespace brindle::offers {

namespace {

namespace names = offer_setting_names;

constexpr int64_t kMinTimeoutMs = 1000;
constexpr int64_t kMaxTimeoutMs = 600000;
constexpr int kMaxSuppressedOffers = 64;
constexpr uint64_t kMaxKeyFileBytes = 16 * 1024;

Error setting_error(std::u16string_view name, const std::string& what) {
    return make_error("brindle-offers.ini: " + utf16_to_utf8(name) + ": " + what);
}

bool is_bare_file_name(std::u16string_view name) {
    if (name.empty() || name == u"." || name == u"..") return false;
    for (char16_t c : name)
        if (is_path_separator(c) || c == u':' || c < u' ') return false;
    return true;
}

Expected<P256PublicKey> read_key(FileSystem& fs, std::u16string_view folder, const TRVMemIniFile& ini) {
    const std::u16string hex = ini.ReadString(names::kSection, names::kPublicKey, u"");
    if (!hex.empty()) {
        auto key = parse_public_key(utf16_to_utf8(hex));
        if (!key) return setting_error(names::kPublicKey, key.error().message);
        return key;
    }
    const std::u16string file = ini.ReadString(names::kSection, names::kPublicKeyFile, u"");
    if (file.empty()) return setting_error(names::kPublicKey, "a service is set but no key (PublicKey or PublicKeyFile)");
    // The key file sits beside the settings; a path could point anywhere.
    if (!is_bare_file_name(file)) return setting_error(names::kPublicKeyFile, "must be a file name without a folder");
    auto bytes = read_file(fs, path_join(folder, file), kMaxKeyFileBytes);
    if (!bytes) return setting_error(names::kPublicKeyFile, bytes.error().message);
    auto key = parse_public_key(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!key) return setting_error(names::kPublicKeyFile, key.error().message);
    return key;
}

Expected<int64_t> read_number(const TRVMemIniFile& ini, std::u16string_view name, int64_t fallback, int64_t low,
                              int64_t high) {
    const std::u16string text(trim(ini.ReadString(names::kSection, name, u"")));
    if (text.empty()) return fallback;
    int64_t value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9' || value > high) return setting_error(name, "not a number from " +
                                                                           std::to_string(low) + " to " +
                                                                           std::to_string(high));
        value = value * 10 + (c - u'0');
    }
    if (value < low || value > high)
        return setting_error(name, "not a number from " + std::to_string(low) + " to " + std::to_string(high));
    return value;
}

}  // namespace

Expected<OfferSettings> load_offer_settings(FileSystem& fs, std::u16string_view folder) {
    OfferSettings settings;
    const std::u16string path = path_join(folder, kOfferSettingsFileName);
    if (!file_exists(fs, path)) return settings;
    TRVMemIniFile ini(&fs, path, TextEncoding::Utf8);
    if (!ini.LoadStatus()) return make_error("brindle-offers.ini: " + ini.LoadStatus().error().message);

    settings.service_url = utf16_to_utf8(trim(ini.ReadString(names::kSection, names::kServiceUrl, u"")));
    BRINDLE_TRY(const int64_t timeout, read_number(ini, names::kTimeoutMs, settings.timeout.count(), kMinTimeoutMs,
                                                   kMaxTimeoutMs));
    settings.timeout = std::chrono::milliseconds(timeout);
    BRINDLE_TRY(const int64_t send_place, read_number(ini, names::kSendPlace, 1, 0, 1));
    settings.send_place = send_place == 1;
    for (int i = 1; i <= kMaxSuppressedOffers; ++i) {
        const std::u16string name = std::u16string(names::kSuppressedOffer) + utf8_to_utf16(std::to_string(i));
        const std::u16string text = ini.ReadString(names::kSection, name, u"");
        if (text.empty()) break;
        settings.suppressed_offers.push_back(text);
    }
    if (!settings.has_service()) return settings;
    if (!settings.service_url.starts_with("https://") && !settings.service_url.starts_with("http://"))
        return setting_error(names::kServiceUrl, "not an http:// or https:// address");
    BRINDLE_TRY(settings.public_key, read_key(fs, folder, ini));
    return settings;
}

}  // namespace brindle::offers
