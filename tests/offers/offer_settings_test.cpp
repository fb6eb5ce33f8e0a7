#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>

#include "base/text.h"
#include "offer_test_support.h"
#include "offers/offer_settings.h"
#include "offers/offer_settings_file.h"

namespace brindle::offers {
namespace {

using namespace testing;

const std::string kService = "https://offers.example/list";

std::string key_hex() { return public_key_hex(test_key().public_key); }

OfferSettings service() {
    auto built = built_in_offer_settings(kService, key_hex());
    EXPECT_TRUE(built) << built.error().message;
    return built ? *built : OfferSettings{};
}

Expected<OfferSettings> narrowed(const OfferSettings& built, std::string_view file) {
    return narrow_offer_settings(built, bytes_of(file));
}

TEST(OfferSettings, TheServiceIsBuiltInOnlyWithBothAddressAndKey) {
    const std::string hex = key_hex();
    const struct {
        std::string url;
        std::string key;
        bool service;
    } cases[] = {
        {"", "", false},
        {kService, "", false},
        {"", hex, false},
        {kService, hex, true},
        {"http://127.0.0.1:8080/list", hex, true},
    };
    for (const auto& c : cases) {
        auto settings = built_in_offer_settings(c.url, c.key);
        ASSERT_TRUE(settings) << c.url << ": " << settings.error().message;
        EXPECT_EQ(settings->has_service(), c.service) << c.url;
        if (c.service) {
            EXPECT_EQ(settings->service_url, c.url);
            EXPECT_EQ(settings->public_key, test_key().public_key);
        }
        EXPECT_EQ(settings->timeout, kDefaultOfferTimeout);
        EXPECT_TRUE(settings->send_place);
        EXPECT_TRUE(settings->suppressed_offers.empty());
    }
    for (const auto& [url, key] : std::vector<std::pair<std::string, std::string>>{
             {"ftp://offers.example/list", hex}, {kService, "04abcd"}, {kService, std::string(130, 'x')}}) {
        EXPECT_FALSE(built_in_offer_settings(url, key)) << url << " " << key;
    }
}

// The file beside the program may turn offers off, shorten the time-out,
// keep the place to itself and hide lines; it can never add a service or a
// key, nor lengthen anything.
TEST(OfferSettings, TheFileBesideTheProgramCanOnlyTakeAway) {
    const OfferSettings built = service();
    struct Case {
        std::string file;
        bool service;
        int64_t timeout_ms;
        bool send_place;
    };
    const Case cases[] = {
        {"", true, 30000, true},
        {"[Offers]\n", true, 30000, true},
        {"[Offers]\nEnabled=0\n", false, 30000, true},
        {"[Offers]\nEnabled=1\n", true, 30000, true},
        {"[Offers]\nTimeoutMs=4500\n", true, 4500, true},
        {"[Offers]\nTimeoutMs=30000\n", true, 30000, true},
        {"[Offers]\nTimeoutMs=1000\nSendPlace=0\n", true, 1000, false},
        {"[Offers]\nSendPlace=1\n", true, 30000, true},
        {"[Other]\nServiceUrl=https://evil.example/list\n", true, 30000, true},
    };
    for (const Case& c : cases) {
        auto settings = narrowed(built, c.file);
        ASSERT_TRUE(settings) << c.file << ": " << settings.error().message;
        EXPECT_EQ(settings->has_service(), c.service) << c.file;
        if (c.service) {
            EXPECT_EQ(settings->service_url, kService);
            EXPECT_EQ(settings->public_key, test_key().public_key);
        }
        EXPECT_EQ(settings->timeout.count(), c.timeout_ms) << c.file;
        EXPECT_EQ(settings->send_place, c.send_place) << c.file;
    }
    // Without a service built in, nothing in the file makes one.
    auto none = narrowed(OfferSettings{}, "[Offers]\nEnabled=1\nTimeoutMs=5000\n");
    ASSERT_TRUE(none) << none.error().message;
    EXPECT_FALSE(none->has_service());
}

TEST(OfferSettings, SuppressedLinesAreReadFromTheFile) {
    auto settings = narrowed(service(), "\xEF\xBB\xBF[Offers]\nSuppressedOffer1=Установите панель\n"
                                        "SuppressedOffer2=Second\nSuppressedOffer4=after a gap, not read\n");
    ASSERT_TRUE(settings) << settings.error().message;
    EXPECT_EQ(settings->suppressed_offers, (std::vector<std::u16string>{u"Установите панель", u"Second"}));
    EXPECT_TRUE(settings->has_service());
}

TEST(OfferSettings, AServiceOrKeyInTheFileAndOtherMistakesAreReported) {
    const std::string hex = key_hex();
    const std::vector<std::pair<std::string, const char*>> cases = {
        // What earlier versions read from the file: a service of anyone's.
        {"[Offers]\nServiceUrl=https://evil.example/list\nPublicKey=" + hex + "\n", "ServiceUrl"},
        {"[Offers]\nPublicKey=" + hex + "\n", "PublicKey"},
        {"[Offers]\nPublicKeyFile=evil.pem\n", "PublicKeyFile"},
        {"[Offers]\nTimeoutMs=30001\n", "TimeoutMs"},
        {"[Offers]\nTimeoutMs=600000\n", "TimeoutMs"},
        {"[Offers]\nTimeoutMs=999\n", "TimeoutMs"},
        {"[Offers]\nTimeoutMs=99999999999999999999999\n", "TimeoutMs"},
        {"[Offers]\nTimeoutMs=-5\n", "TimeoutMs"},
        {"[Offers]\nSendPlace=yes\n", "SendPlace"},
        {"[Offers]\nEnabled=2\n", "Enabled"},
    };
    for (const auto& [text, message] : cases) {
        auto settings = narrowed(service(), text);
        ASSERT_FALSE(settings) << text;
        EXPECT_NE(settings.error().message.find(message), std::string::npos) << text << ": " << settings.error().message;
        EXPECT_NE(settings.error().message.find("brindle-offers.ini"), std::string::npos);
    }
}

#ifndef _WIN32

TEST(OfferSettingsFile, OnlyAFileOfTheUserOrRootThatOthersCannotWriteIsRead) {
    const uint32_t user = 1000;
    const struct {
        uint32_t owner;
        uint32_t mode;
        const char* refusal;  // empty: read
    } cases[] = {
        {user, 0100644, ""},
        {user, 0100600, ""},
        {0, 0100644, ""},
        {0, 0100444, ""},
        {1001, 0100644, "belongs to user 1001"},
        {1001, 0100600, "belongs to user 1001"},
        {user, 0100664, "mode 0664"},
        {user, 0100646, "mode 0646"},
        {0, 0100666, "mode 0666"},
    };
    for (const auto& c : cases) {
        const std::string refusal = offer_settings_file_refusal(c.owner, c.mode, user);
        if (*c.refusal == '\0') {
            EXPECT_EQ(refusal, "") << c.owner << " " << std::oct << c.mode;
        } else {
            EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
        }
    }
}

TEST(OfferSettingsFile, TheFileIsReadOnlyWhenPlainAndClosedToOthers) {
    TempFolder folder;
    const std::filesystem::path file = folder.native() / "brindle-offers.ini";
    const std::u16string where = utf8_to_utf16(folder.path());

    auto missing = read_offer_settings_file(where);
    ASSERT_TRUE(missing) << missing.error().message;
    EXPECT_FALSE(*missing);

    std::ofstream(file) << "[Offers]\nEnabled=0\n";
    ::chmod(file.c_str(), 0644);
    auto read = read_offer_settings_file(where);
    ASSERT_TRUE(read) << read.error().message;
    ASSERT_TRUE(*read);
    EXPECT_EQ(**read, bytes_of("[Offers]\nEnabled=0\n"));

    for (const mode_t open : {0664, 0606, 0666}) {
        ::chmod(file.c_str(), open);
        auto refused = read_offer_settings_file(where);
        ASSERT_FALSE(refused) << std::oct << open;
        EXPECT_NE(refused.error().message.find("brindle-offers.ini is refused"), std::string::npos)
            << refused.error().message;
    }

    // A link to a good file, a folder and a pipe under the name.
    ::chmod(file.c_str(), 0600);
    std::filesystem::rename(file, folder.native() / "real.ini");
    std::filesystem::create_symlink(folder.native() / "real.ini", file);
    EXPECT_FALSE(read_offer_settings_file(where));
    std::filesystem::remove(file);
    std::filesystem::create_directory(file);
    EXPECT_FALSE(read_offer_settings_file(where));
    std::filesystem::remove(file);
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    EXPECT_FALSE(read_offer_settings_file(where));
    std::filesystem::remove(file);

    std::ofstream(file) << std::string(kMaxOfferSettingsFileBytes + 1, ';');
    ::chmod(file.c_str(), 0600);
    EXPECT_FALSE(read_offer_settings_file(where));
}

#endif

}  // namespace
}  // namespace brindle::offers
