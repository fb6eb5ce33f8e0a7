#include <gtest/gtest.h>

#include "base/path.h"
#include "base/text.h"
#include "offer_test_support.h"
#include "offers/offer_settings.h"
#include "platform/fake/fake_file_system.h"
#include "platform/file_util.h"

namespace brindle::offers {
namespace {

using namespace testing;

class OfferSettingsFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(create_folders(fs, folder)); }
    void write(std::u16string_view name, std::string_view text) {
        ASSERT_TRUE(write_file_atomic(fs, path_join(folder, name), bytes_of(text)));
    }
    Expected<OfferSettings> load() { return load_offer_settings(fs, folder); }

    FakeFileSystem fs;
    std::u16string folder = u"C:\\Games\\Mod";
    std::string hex = public_key_hex(test_key().public_key);
};

TEST_F(OfferSettingsFile, NoFileOrNoAddressMeansNoService) {
    auto none = load();
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->has_service());
    EXPECT_TRUE(none->suppressed_offers.empty());

    write(kOfferSettingsFileName, "[Offers]\nTimeoutMs=5000\n");
    auto no_address = load();
    ASSERT_TRUE(no_address) << no_address.error().message;
    EXPECT_FALSE(no_address->has_service());
}

TEST_F(OfferSettingsFile, EverySettingIsRead) {
    write(kOfferSettingsFileName, "\xEF\xBB\xBF[Offers]\nServiceUrl=https://offers.example/list\nPublicKey=" + hex +
                                      "\nTimeoutMs=4500\nSendPlace=0\nSuppressedOffer1=Установите панель\n"
                                      "SuppressedOffer2=Second\nSuppressedOffer4=after a gap, not read\n");
    auto settings = load();
    ASSERT_TRUE(settings) << settings.error().message;
    EXPECT_EQ(settings->service_url, "https://offers.example/list");
    EXPECT_EQ(settings->public_key, test_key().public_key);
    EXPECT_EQ(settings->timeout, std::chrono::milliseconds(4500));
    EXPECT_FALSE(settings->send_place);
    EXPECT_EQ(settings->suppressed_offers, (std::vector<std::u16string>{u"Установите панель", u"Second"}));
}

TEST_F(OfferSettingsFile, KeyFromAPemFileBesideTheSettings) {
    write(u"service.pem", public_key_pem(test_key().public_key));
    write(kOfferSettingsFileName, "[Offers]\nServiceUrl=https://offers.example/list\nPublicKeyFile=service.pem\n");
    auto settings = load();
    ASSERT_TRUE(settings) << settings.error().message;
    EXPECT_EQ(settings->public_key, test_key().public_key);
    EXPECT_EQ(settings->timeout, std::chrono::milliseconds(30000));
    EXPECT_TRUE(settings->send_place);
}

TEST_F(OfferSettingsFile, MistakesAreReportedNotIgnored) {
    write(u"service.pem", public_key_pem(test_key().public_key));
    const std::string service = "[Offers]\nServiceUrl=https://offers.example/list\n";
    const std::vector<std::pair<std::string, const char*>> cases = {
        {service, "no key"},
        {service + "PublicKey=04abcd\n", "PublicKey"},
        {service + "PublicKeyFile=missing.pem\n", "PublicKeyFile"},
        {service + "PublicKeyFile=..\\service.pem\n", "without a folder"},
        {service + "PublicKeyFile=C:\\keys\\service.pem\n", "without a folder"},
        {service + "PublicKeyFile=sub/service.pem\n", "without a folder"},
        {"[Offers]\nServiceUrl=ftp://offers.example/list\nPublicKey=" + hex + "\n", "ServiceUrl"},
        {service + "PublicKey=" + hex + "\nTimeoutMs=999\n", "TimeoutMs"},
        {service + "PublicKey=" + hex + "\nTimeoutMs=600001\n", "TimeoutMs"},
        {service + "PublicKey=" + hex + "\nTimeoutMs=99999999999999999999999\n", "TimeoutMs"},
        {service + "PublicKey=" + hex + "\nTimeoutMs=-5\n", "TimeoutMs"},
        {service + "PublicKey=" + hex + "\nSendPlace=yes\n", "SendPlace"},
    };
    for (const auto& [text, message] : cases) {
        write(kOfferSettingsFileName, text);
        auto settings = load();
        ASSERT_FALSE(settings) << text;
        EXPECT_NE(settings.error().message.find(message), std::string::npos) << text << ": " << settings.error().message;
    }
}

}  // namespace
}  // namespace brindle::offers
