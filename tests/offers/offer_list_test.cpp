#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "offer_test_support.h"
#include "offers/base64.h"
#include "offers/offer_list.h"
#include "offers/signed_offer_list.h"

namespace brindle::offers {
namespace {

using nlohmann::json;
using namespace testing;

constexpr int64_t kNow = 1'800'000'000;

TEST(OfferList, WrittenListReadsBackUnchanged) {
    const OfferList list = sample_list(kNow + 3600);
    const std::string text = write_offer_list(list);
    auto read = read_offer_list(bytes_of(text));
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(*read, list);
}

struct MalformedCase {
    const char* name;
    std::function<void(json&)> damage;
    const char* message;  // part of the error
};

std::string text_of(size_t units) { return std::string(units, 'x'); }

json many(size_t count, const json& item) { return json(std::vector<json>(count, item)); }

TEST(OfferList, EveryMalformedListIsRefusedWithAReason) {
    const json box = json::parse(write_offer_list(sample_list(kNow)))["slides"][0]["check_boxes"][0];
    const json doc = {{"url", "https://a.example/"}, {"program", "A"}};
    const std::vector<MalformedCase> cases = {
        {"not an object", [](json& j) { j = json::array(); }, "not a JSON object"},
        {"wrong format", [](json& j) { j["format"] = 2; }, "unknown format"},
        {"format as text", [](json& j) { j["format"] = "1"; }, "unknown format"},
        {"no expiry", [](json& j) { j.erase("expires"); }, "\"expires\" is missing"},
        {"expiry as text", [](json& j) { j["expires"] = "soon"; }, "not a whole number"},
        {"no slides", [](json& j) { j.erase("slides"); }, "\"slides\" is missing"},
        {"slides not a list", [](json& j) { j["slides"] = json::object(); }, "not a list"},
        {"17 slides", [](json& j) { j["slides"] = many(17, j["slides"][0]); }, "more than 16"},
        {"slide not an object", [](json& j) { j["slides"][1] = 5; }, "slides[1]: not an object"},
        {"slide without name", [](json& j) { j["slides"][0].erase("name"); }, "\"name\" is missing"},
        {"empty name", [](json& j) { j["slides"][0]["name"] = ""; }, "is empty"},
        {"name of 1024 units", [](json& j) { j["slides"][0]["name"] = text_of(1024); }, "longer than 1023"},
        {"description of 1024 units", [](json& j) { j["slides"][0]["description"] = text_of(1024); },
         "longer than 1023"},
        // Four bytes of UTF-8, two UTF-16 units: 512 of them are 1024 units.
        {"surrogate pairs over the limit",
         [](json& j) {
             std::string text;
             for (int i = 0; i < 512; ++i) text += "\xF0\x9F\x98\x80";
             j["slides"][0]["name"] = text;
         },
         "longer than 1023"},
        {"NUL inside a text", [](json& j) { j["slides"][0]["name"] = std::string("a\0b", 3); }, "NUL"},
        {"name a number", [](json& j) { j["slides"][0]["name"] = 7; }, "not a text"},
        {"9 licence urls", [&](json& j) { j["slides"][0]["licence_urls"] = many(9, doc); }, "more than 8"},
        {"privacy url not web",
         [](json& j) { j["slides"][0]["privacy_urls"][0]["url"] = "file:///etc/passwd"; }, "not an http"},
        {"licence url with a blank",
         [](json& j) { j["slides"][0]["licence_urls"][0]["url"] = "https://a.example/x y"; }, "blanks"},
        {"url of 1024 bytes",
         [](json& j) { j["slides"][0]["licence_urls"][0]["url"] = "https://" + text_of(1016); }, "1023 bytes"},
        {"program of 1024 units",
         [](json& j) { j["slides"][0]["licence_urls"][0]["program"] = text_of(1024); }, "longer than 1023"},
        {"no check boxes", [](json& j) { j["slides"][0].erase("check_boxes"); }, "\"check_boxes\" is missing"},
        {"9 check boxes", [&](json& j) { j["slides"][0]["check_boxes"] = many(9, box); }, "more than 8"},
        {"box without title", [](json& j) { j["slides"][0]["check_boxes"][0].erase("title"); },
         "\"title\" is missing"},
        {"title of 1024 units", [](json& j) { j["slides"][0]["check_boxes"][1]["title"] = text_of(1024); },
         "check_boxes[1].title: longer than 1023"},
        {"installer over a script address",
         [](json& j) { j["slides"][1]["check_boxes"][0]["installer_url"] = "javascript:alert(1)"; }, "not an http"},
        {"no digest", [](json& j) { j["slides"][0]["check_boxes"][0].erase("sha256"); }, "\"sha256\" is missing"},
        {"short digest", [](json& j) { j["slides"][0]["check_boxes"][0]["sha256"] = "abcd"; }, "64 hexadecimal"},
        {"digest not hex", [](json& j) { j["slides"][0]["check_boxes"][0]["sha256"] = text_of(64); },
         "not a hexadecimal digit"},
        {"arguments not a list", [](json& j) { j["slides"][0]["check_boxes"][0]["arguments"] = "/S"; },
         "not a list"},
        {"33 arguments", [](json& j) { j["slides"][0]["check_boxes"][0]["arguments"] = many(33, "/S"); },
         "more than 32"},
        {"argument a number", [](json& j) { j["slides"][0]["check_boxes"][0]["arguments"][0] = 1; }, "not a text"},
        {"argument of 1024 units",
         [](json& j) { j["slides"][0]["check_boxes"][0]["arguments"][0] = text_of(1024); }, "longer than 1023"},
    };
    for (const auto& c : cases) {
        json document = json::parse(write_offer_list(sample_list(kNow)));
        c.damage(document);
        auto read = read_offer_list(bytes_of(document.dump()));
        ASSERT_FALSE(read) << c.name;
        EXPECT_NE(read.error().message.find(c.message), std::string::npos) << c.name << ": " << read.error().message;
    }
}

TEST(OfferList, LimitsThemselvesAreAccepted) {
    json document = json::parse(write_offer_list(sample_list(kNow)));
    const json slide = document["slides"][0];
    document["slides"] = many(16, slide);
    for (auto& s : document["slides"]) {
        s["name"] = text_of(1023);
        s["check_boxes"] = many(8, s["check_boxes"][0]);
        s["licence_urls"] = many(8, s["licence_urls"][0]);
    }
    auto read = read_offer_list(bytes_of(document.dump()));
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(read->slides.size(), 16u);
    EXPECT_EQ(read->slides[15].check_boxes.size(), 8u);
    EXPECT_EQ(read->slides[15].name.size(), 1023u);
}

TEST(OfferList, BrokenOrOversizedTextIsRefused) {
    EXPECT_FALSE(read_offer_list(bytes_of("{\"format\": 1,")));
    EXPECT_FALSE(read_offer_list(bytes_of("{\"format\": 1, \"x\": \"\xff\"}")));  // not UTF-8
    // Deep nesting is parsed without recursion on the stack.
    const size_t depth = 400000;
    const std::string deep = "{\"slides\": " + std::string(depth, '[') + std::string(depth, ']') + "}";
    EXPECT_FALSE(read_offer_list(bytes_of(deep)));
    std::string huge = write_offer_list(sample_list(kNow));
    huge.insert(1, std::string(offer_list_limits::kMaxPayloadBytes, ' '));
    auto read = read_offer_list(bytes_of(huge));
    ASSERT_FALSE(read);
    EXPECT_NE(read.error().message.find("larger than 1 MiB"), std::string::npos);
}

class SignedOfferList : public ::testing::Test {
protected:
    std::string list_text = write_offer_list(sample_list(kNow + 60));
};

TEST_F(SignedOfferList, ListSignedWithTheConfiguredKeyOpens) {
    auto list = open_signed_offer_list(sign_list(list_text, test_key()), test_key().public_key, kNow);
    ASSERT_TRUE(list) << list.error().message;
    EXPECT_EQ(*list, sample_list(kNow + 60));
}

TEST_F(SignedOfferList, TamperedWrongKeyOrExpiredListsAreIgnored) {
    const json good = json::parse(sign_list(list_text, test_key()));
    auto with = [&](const char* member, std::string value) {
        json copy = good;
        copy[member] = std::move(value);
        return bytes_of(copy.dump());
    };
    // One changed character in the signed bytes, the same list re-encoded
    // with another installer address, one flipped signature bit.
    std::string tampered_list = list_text;
    tampered_list[tampered_list.find("cdn.example")] = 'C';
    std::string flipped = good["signature"].get<std::string>();
    flipped[5] = flipped[5] == '0' ? '1' : '0';

    struct Case {
        const char* name;
        std::vector<uint8_t> document;
        P256PublicKey key;
        int64_t now;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"payload changed after signing", with("list", encode_base64(bytes_of(tampered_list))),
         test_key().public_key, kNow, "does not match"},
        {"signature changed", with("signature", flipped), test_key().public_key, kNow, "does not match"},
        {"signed with another key", sign_list(list_text, other_key()), test_key().public_key, kNow,
         "does not match"},
        {"checked against another key", sign_list(list_text, test_key()), other_key().public_key, kNow,
         "does not match"},
        {"expired", sign_list(list_text, test_key()), test_key().public_key, kNow + 60, "expired"},
        {"signature too short", with("signature", "abcd"), test_key().public_key, kNow, "128 hexadecimal"},
        {"list not base64", with("list", "***"), test_key().public_key, kNow, "base64"},
        {"unknown algorithm", with("algorithm", "none"), test_key().public_key, kNow, "unknown algorithm"},
        {"not JSON", bytes_of("garbage"), test_key().public_key, kNow, "not a JSON object"},
    };
    for (const auto& c : cases) {
        auto list = open_signed_offer_list(c.document, c.key, c.now);
        ASSERT_FALSE(list) << c.name;
        EXPECT_NE(list.error().message.find(c.message), std::string::npos) << c.name << ": " << list.error().message;
    }
}

TEST_F(SignedOfferList, ValidSignatureOverAMalformedListStillFails) {
    auto list = open_signed_offer_list(sign_list("{\"format\": 1}", test_key()), test_key().public_key, kNow);
    ASSERT_FALSE(list);
    EXPECT_NE(list.error().message.find("\"expires\" is missing"), std::string::npos);
}

}  // namespace
}  // namespace brindle::offers
