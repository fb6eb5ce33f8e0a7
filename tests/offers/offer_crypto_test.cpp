#include <gtest/gtest.h>

#include "offer_test_support.h"
#include "offers/base64.h"
#include "offers/hex_text.h"
#include "offers/public_key.h"
#include "offers/sha256.h"
#include "offers/signature_verifier.h"

namespace brindle::offers {
namespace {

using namespace testing;

TEST(OfferSha256, KnownDigestsInOneGoAndInParts) {
    const auto empty = sha256({});
    const auto abc = sha256(bytes_of("abc"));
    ASSERT_TRUE(empty) << empty.error().message;
    ASSERT_TRUE(abc) << abc.error().message;
    EXPECT_EQ(encode_hex(*empty), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(encode_hex(*abc), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    const auto text = bytes_of("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq");
    Sha256 parts;
    parts.update(std::span(text).first(10));
    parts.update(std::span(text).subspan(10));
    const auto in_parts = parts.finish();
    ASSERT_TRUE(in_parts) << in_parts.error().message;
    EXPECT_EQ(encode_hex(*in_parts), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

TEST(OfferSignature, SignedMessageVerifiesAndAnyChangeFails) {
    const auto message = bytes_of("the offer list");
    auto signature = sign_p256_sha256(test_key(), message);
    ASSERT_TRUE(signature) << signature.error().message;
    ASSERT_EQ(signature->size(), kP256SignatureSize);
    EXPECT_TRUE(verify_p256_sha256(test_key().public_key, message, *signature));

    auto other_message = message;
    other_message.back() ^= 1;
    EXPECT_FALSE(verify_p256_sha256(test_key().public_key, other_message, *signature));
    auto other_signature = *signature;
    other_signature[40] ^= 0x10;
    EXPECT_FALSE(verify_p256_sha256(test_key().public_key, message, other_signature));
    EXPECT_FALSE(verify_p256_sha256(other_key().public_key, message, *signature));
    EXPECT_FALSE(verify_p256_sha256(test_key().public_key, message, std::span(*signature).first(63)));
    EXPECT_FALSE(verify_p256_sha256(test_key().public_key, message, std::vector<uint8_t>(64, 0)));
}

TEST(OfferSignature, PointOffTheCurveIsRefused) {
    P256PublicKey key = test_key().public_key;
    key[64] ^= 1;  // Y no longer matches X
    const auto message = bytes_of("m");
    auto signature = sign_p256_sha256(test_key(), message);
    ASSERT_TRUE(signature);
    EXPECT_FALSE(verify_p256_sha256(key, message, *signature));
}

TEST(OfferPublicKey, HexAndPemGiveTheSamePoint) {
    const P256PublicKey& key = test_key().public_key;
    auto from_hex = parse_public_key("  " + public_key_hex(key) + "\n");
    ASSERT_TRUE(from_hex) << from_hex.error().message;
    EXPECT_EQ(*from_hex, key);
    std::string pem = public_key_pem(key);
    for (size_t at = pem.find('\n'); at != std::string::npos; at = pem.find('\n', at + 2)) pem.replace(at, 1, "\r\n");
    auto from_pem = parse_public_key(pem);
    ASSERT_TRUE(from_pem) << from_pem.error().message;
    EXPECT_EQ(*from_pem, key);
}

TEST(OfferPublicKey, MalformedKeysAreRefused) {
    const std::string hex = public_key_hex(test_key().public_key);
    const std::string pem = public_key_pem(test_key().public_key);
    std::string other_curve = pem;
    // One byte of the curve's identifier changed inside the base64 body.
    other_curve[other_curve.find('\n') + 30] = other_curve[other_curve.find('\n') + 30] == 'A' ? 'B' : 'A';
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"compressed point", "02" + hex.substr(2, 64)},
        {"one byte short", hex.substr(0, 128)},
        {"not hex", "zz" + hex.substr(2)},
        {"no PEM end", pem.substr(0, pem.size() - 26)},
        {"private key PEM", "-----BEGIN EC PRIVATE KEY-----\nAAAA\n-----END EC PRIVATE KEY-----\n"},
        {"damaged key header", other_curve},
    };
    for (const auto& [name, text] : cases) EXPECT_FALSE(parse_public_key(text)) << name;
}

TEST(OfferBase64, RoundTripsEveryTailLengthAndRefusesBadText) {
    for (size_t size = 0; size < 7; ++size) {
        std::vector<uint8_t> bytes(size);
        for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(0xF0 + i);
        auto back = decode_base64(encode_base64(bytes));
        ASSERT_TRUE(back) << size;
        EXPECT_EQ(*back, bytes) << size;
    }
    EXPECT_EQ(encode_base64(bytes_of("foobar")), "Zm9vYmFy");
    for (const char* bad : {"Zm9", "Zm9v!mFy", "Zg=v", "=Zg=", "Zg==Zg=="}) EXPECT_FALSE(decode_base64(bad)) << bad;
}

}  // namespace
}  // namespace brindle::offers
