#include <gtest/gtest.h>

#include <fstream>

#include "offer_description.h"
#include "offer_test_support.h"
#include "offers/hex_text.h"
#include "offers/signature_verifier.h"
#include "private_key_pem.h"

namespace brindle::offer_sign {
namespace {

using namespace offers;
using namespace offers::testing;

// Throwaway keys made for this test only.
constexpr const char* kP256Key =
    "-----BEGIN EC PRIVATE KEY-----\n"
    "MHcCAQEEINEAQolSftL4v4qM7QlkulajyhrkNfbddh8YEnRzCRihoAoGCCqGSM49\n"
    "AwEHoUQDQgAEQwc8j762yheLbYJvpAJJwh8HOEQ6P8YN46s48wewqoXgvMl0PUsK\n"
    "I+6Z9+bSJegsUDdLpxCk5PfjuZrLwRU36A==\n"
    "-----END EC PRIVATE KEY-----\n";
constexpr const char* kP256Public =
    "0443073c8fbeb6ca178b6d826fa40249c21f0738443a3fc60de3ab38f307b0aa85"
    "e0bcc9743d4b0a23ee99f7e6d225e82c50374ba710a4e4f7e3b99acbc11537e8";
constexpr const char* kP384Key =
"-----BEGIN PRIVATE KEY-----\n"
"MIG2AgEAMBAGByqGSM49AgEGBSuBBAAiBIGeMIGbAgEBBDAp5Xuq9BB5FfwWWX8h\n"
"X1o8N3pN6oDWZLYNQHno/SFUyxOtyuq5DjtivMYZuoVnr+KhZANiAATPhOJZxTxV\n"
"OQFcmpVhGIGbn4KfjUUVbRQTSgxmArgJ9rgZ3B2BqJti5pdUxKV7YR23E/gWejsp\n"
"uicwH+MsOPRMXdTz26PzB1v5wa8txujS0a1foDcdJ7hNKus/xd3QjAU=\n"
"-----END PRIVATE KEY-----\n";

TEST(OfferSignKey, P256KeyIsReadAndSignsForItsPublicKey) {
    auto key = read_private_key_pem(kP256Key);
    ASSERT_TRUE(key) << key.error().message;
    EXPECT_EQ(encode_hex(key->public_key), kP256Public);
    auto signature = sign_p256_sha256(*key, bytes_of("list"));
    ASSERT_TRUE(signature);
    EXPECT_TRUE(verify_p256_sha256(key->public_key, bytes_of("list"), *signature));
}

TEST(OfferSignKey, OtherKeysAreRefused) {
    EXPECT_FALSE(read_private_key_pem(kP384Key));
    EXPECT_FALSE(read_private_key_pem(public_key_pem(test_key().public_key)));
    EXPECT_FALSE(read_private_key_pem("not a key"));
}

TEST(OfferDescription, InstallerFileBecomesItsDigestAndDefaultsAreFilledIn) {
    TempFolder folder;
    std::ofstream(folder.native() / "setup.exe", std::ios::binary) << "installer bytes";
    const std::string description = R"({"slides": [{"name": "Tool", "check_boxes": [
        {"title": "Install", "installer_url": "https://cdn.example/setup.exe", "installer_file": "setup.exe",
         "arguments": ["/S"]}]}]})";
    auto list = read_offer_description(description, folder.native(), 1234);
    ASSERT_TRUE(list) << list.error().message;
    EXPECT_EQ(list->expires, 1234);
    EXPECT_EQ(list->slides[0].check_boxes[0].sha256, sha256(bytes_of("installer bytes")).value());
}

TEST(OfferDescription, MistakesAreNamed) {
    TempFolder folder;
    const std::vector<std::pair<std::string, const char*>> cases = {
        {"[]", "not a JSON object"},
        {R"({"slides": [{"name": "T", "check_boxes": [{"title": "I", "installer_url": "https://x/",
            "installer_file": "missing.exe"}]}]})", "cannot be read"},
        {R"({"slides": [{"name": "T", "check_boxes": [{"title": "I", "installer_url": "https://x/",
            "installer_file": "a.exe", "sha256": "00"}]}]})", "both"},
        {R"({"slides": [{"name": "T", "check_boxes": [{"title": "I", "installer_url": "ftp://x/",
            "sha256": "0000000000000000000000000000000000000000000000000000000000000000"}]}]})", "not an http"},
    };
    for (const auto& [text, message] : cases) {
        auto list = read_offer_description(text, folder.native(), 1);
        ASSERT_FALSE(list) << text;
        EXPECT_NE(list.error().message.find(message), std::string::npos) << list.error().message;
    }
}

}  // namespace
}  // namespace brindle::offer_sign
