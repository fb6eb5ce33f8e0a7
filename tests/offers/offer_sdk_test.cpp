#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "base/text.h"
#include "offer_test_support.h"
#include "offers/offer_sdk.h"

namespace brindle::offers {
namespace {

using namespace testing;
using namespace std::chrono_literals;
using Answer = FakeHttpClient::Answer;

constexpr int64_t kSdkNow = 1'800'000'000;
constexpr const char* kListUrl = "https://offers.example/list?place=389";

class OfferSdkTest : public ::testing::Test {
protected:
    OfferSdkTest() {
        settings.service_url = "https://offers.example/list";
        settings.public_key = test_key().public_key;
        settings.timeout = 5s;
        for (int n = 1; n <= 3; ++n) http.set("https://cdn.example/" + std::to_string(n) + ".exe", Answer::with(installer_body(n)));
    }

    std::unique_ptr<OfferSdk> make_sdk() {
        auto sdk = std::make_unique<OfferSdk>(settings, OfferSdkServices{&http, &starter, downloads.path(),
                                                                         [] { return kSdkNow; }});
        EXPECT_TRUE(sdk->Init(u"389"));
        return sdk;
    }
    void serve(const OfferList& list, const P256KeyPair& key = test_key()) {
        http.set(kListUrl, Answer::with(sign_list(write_offer_list(list), key)));
    }
    // Loads the sample list and checks the given boxes.
    TC32Slides* load_and_check(OfferSdk& sdk, std::vector<CheckBoxPosition> chosen) {
        serve(sample_list(kSdkNow + 3600));
        TC32Slides* slides = sdk.LoadSettingsSync();
        EXPECT_NE(slides, nullptr) << sdk.last_error();
        if (slides != nullptr)
            for (const auto& at : chosen) slides->Slides[at.slide].CheckBoxes[at.box].Checked = 1;
        return slides;
    }
    std::vector<std::string> downloaded_requests() const {
        std::vector<std::string> result;
        for (const auto& url : http.requests())
            if (url.starts_with("https://cdn.example/")) result.push_back(url);
        return result;
    }

    OfferSettings settings;
    FakeHttpClient http;
    RecordingStarter starter;
    TempFolder downloads;
    CallbackRecorder recorder;
};

// The contract every run keeps: exactly one last call, finish set and the
// status empty there; progress within 0..100 and never going back while
// one offer is processed; 100 at most once per offer.
void expect_callback_contract(const std::vector<CallbackCall>& calls) {
    ASSERT_FALSE(calls.empty());
    for (size_t i = 0; i + 1 < calls.size(); ++i) {
        EXPECT_FALSE(calls[i].finish) << i;
        EXPECT_FALSE(calls[i].status.empty()) << i;
        EXPECT_LE(calls[i].progress, 100u) << i;
        if (i > 0 && calls[i].status == calls[i - 1].status) {
            EXPECT_GE(calls[i].progress, calls[i - 1].progress) << i;
            EXPECT_NE(calls[i - 1].progress, 100u) << i;
        }
    }
    EXPECT_TRUE(calls.back().finish);
    EXPECT_TRUE(calls.back().status.empty());
    EXPECT_LE(calls.back().progress, 100u);
}

size_t hundreds(const std::vector<CallbackCall>& calls, std::u16string_view status) {
    size_t count = 0;
    for (const auto& call : calls) count += call.status == status && call.progress == 100;
    return count;
}

TEST_F(OfferSdkTest, NoServiceConfiguredGivesNullAndFetchesNothing) {
    settings = OfferSettings{};
    auto sdk = make_sdk();
    EXPECT_EQ(sdk->LoadSettingsSync(), nullptr);
    EXPECT_TRUE(http.requests().empty());
}

TEST_F(OfferSdkTest, PlaceIsAppliedOnlyWhenWellFormed) {
    struct Case {
        std::u16string place;
        bool applied;
    };
    const std::vector<Case> cases = {{u"389", true},  {u"a.b_c-9", true},       {u"", false},
                                     {u"a b", false}, {u"x&admin=1", false},    {u"../x", false},
                                     {std::u16string(64, u'7'), true}, {std::u16string(65, u'7'), false}};
    for (const auto& c : cases) {
        OfferSdk sdk(settings, OfferSdkServices{&http, &starter, downloads.path(), [] { return kSdkNow; }});
        EXPECT_EQ(sdk.Init(c.place), c.applied) << utf16_to_utf8(c.place);
    }
}

TEST_F(OfferSdkTest, ListAddressCarriesThePlaceUnlessSwitchedOff) {
    const std::vector<std::tuple<std::string, bool, std::string>> cases = {
        {"https://offers.example/list", true, "https://offers.example/list?place=389"},
        {"https://offers.example/list?v=2", true, "https://offers.example/list?v=2&place=389"},
        {"https://offers.example/list", false, "https://offers.example/list"},
    };
    for (const auto& [service, send, expected] : cases) {
        settings.service_url = service;
        settings.send_place = send;
        FakeHttpClient client;
        OfferSdk sdk(settings, OfferSdkServices{&client, &starter, downloads.path(), [] { return kSdkNow; }});
        ASSERT_TRUE(sdk.Init(u"389"));
        EXPECT_EQ(sdk.LoadSettingsSync(), nullptr);
        EXPECT_EQ(client.requests(), std::vector<std::string>{expected});
    }
}

TEST_F(OfferSdkTest, SignedListBecomesRecords) {
    auto sdk = make_sdk();
    serve(sample_list(kSdkNow + 3600));
    TC32Slides* slides = sdk->LoadSettingsSync();
    ASSERT_NE(slides, nullptr) << sdk->last_error();
    ASSERT_EQ(slides->Count, 2);
    EXPECT_EQ(std::u16string(slides->Slides[1].CheckBoxes[0].Title), u"Установить плеер");
    EXPECT_TRUE(downloaded_requests().empty());  // nothing is fetched before the choice
}

TEST_F(OfferSdkTest, ListsThatDoNotHoldAreIgnored) {
    OfferList empty = sample_list(kSdkNow + 3600);
    empty.slides.clear();
    OfferList no_boxes = sample_list(kSdkNow + 3600);
    for (auto& slide : no_boxes.slides) slide.check_boxes.clear();
    std::vector<uint8_t> tampered = sign_list(write_offer_list(sample_list(kSdkNow + 3600)), test_key());
    tampered[tampered.size() / 2] ^= 1;

    const std::vector<std::pair<const char*, FakeHttpClient::Answer>> cases = {
        {"signed with another key", Answer::with(sign_list(write_offer_list(sample_list(kSdkNow + 3600)), other_key()))},
        {"tampered", Answer::with(tampered)},
        {"expired", Answer::with(sign_list(write_offer_list(sample_list(kSdkNow)), test_key()))},
        {"no slides", Answer::with(sign_list(write_offer_list(empty), test_key()))},
        {"no check boxes", Answer::with(sign_list(write_offer_list(no_boxes), test_key()))},
        {"transfer failed", Answer::failing("503 from the service")},
        {"timed out", Answer::hanging()},
    };
    settings.timeout = 1s;
    for (const auto& [name, answer] : cases) {
        auto sdk = make_sdk();
        // A good list first, to see that a failed load also drops it.
        serve(sample_list(kSdkNow + 3600));
        ASSERT_NE(sdk->LoadSettingsSync(), nullptr) << name;
        http.set(kListUrl, answer);
        EXPECT_EQ(sdk->LoadSettingsSync(), nullptr) << name;
        EXPECT_FALSE(sdk->last_error().empty()) << name;
    }
}

TEST_F(OfferSdkTest, ChosenInstallersAreDownloadedVerifiedAndStartedWithTheirArguments) {
    auto sdk = make_sdk();
    TC32Slides* slides = load_and_check(*sdk, {{0, 0}, {1, 0}});
    ASSERT_TRUE(sdk->InstallAsync(slides, recorder.callback()));
    ASSERT_TRUE(recorder.wait_for_finish(10s));

    EXPECT_EQ(downloaded_requests(), (std::vector<std::string>{"https://cdn.example/1.exe", "https://cdn.example/3.exe"}));
    const auto starts = starter.starts();
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0].arguments, (std::vector<std::string>{"/S", "/dir=C:\\Program Files\\Photo & Co"}));
    EXPECT_EQ(starts[0].content, installer_body(1));
    EXPECT_EQ(starts[1].arguments, (std::vector<std::string>{"--quiet", "a \"quoted\" arg; rm -rf /"}));
    EXPECT_EQ(starts[1].content, installer_body(3));
    EXPECT_NE(starts[0].path, starts[1].path);
    for (const auto& start : starts) EXPECT_TRUE(start.path.starts_with(downloads.path())) << start.path;

    const auto calls = recorder.calls();
    expect_callback_contract(calls);
    EXPECT_EQ(calls.front(), (CallbackCall{u"Install Photo Tool", 0, false}));
    EXPECT_EQ(hundreds(calls, u"Install Photo Tool"), 1u);
    EXPECT_EQ(hundreds(calls, u"Установить плеер"), 1u);
    EXPECT_EQ(hundreds(calls, u"Install Photo Tool's plug-ins"), 0u);
    EXPECT_EQ(calls.back(), (CallbackCall{u"", 100, true}));
}

TEST_F(OfferSdkTest, InstallerWithAnotherDigestIsDeletedAndNeverStarted) {
    auto body = installer_body(1);
    body[100] ^= 0xFF;
    http.set("https://cdn.example/1.exe", Answer::with(body));
    auto sdk = make_sdk();
    TC32Slides* slides = load_and_check(*sdk, {{0, 0}, {0, 1}});
    ASSERT_TRUE(sdk->InstallAsync(slides, recorder.callback()));
    ASSERT_TRUE(recorder.wait_for_finish(10s));

    const auto starts = starter.starts();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].content, installer_body(2));
    // Only the verified installer is left in the download folder.
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(downloads.native())) files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(read_whole(files[0]), installer_body(2));

    const auto calls = recorder.calls();
    expect_callback_contract(calls);
    EXPECT_EQ(hundreds(calls, u"Install Photo Tool"), 0u);
    EXPECT_EQ(hundreds(calls, u"Install Photo Tool's plug-ins"), 1u);
    EXPECT_EQ(calls.back(), (CallbackCall{u"", 50, true}));
}

TEST_F(OfferSdkTest, NothingCheckedDownloadsNothingAndStillReportsTheEnd) {
    auto sdk = make_sdk();
    TC32Slides* slides = load_and_check(*sdk, {});
    TC32Slides foreign{};
    // The records of the last load with nothing checked, a record the SDK
    // never handed out, and none at all.
    for (const TC32Slides* given : {static_cast<const TC32Slides*>(slides), static_cast<const TC32Slides*>(&foreign),
                                    static_cast<const TC32Slides*>(nullptr)}) {
        CallbackRecorder calls;
        ASSERT_TRUE(sdk->InstallAsync(given, calls.callback()));
        ASSERT_TRUE(calls.wait_for_finish(10s));
        EXPECT_EQ(calls.calls(), (std::vector<CallbackCall>{{u"", 100, true}}));
    }
    EXPECT_TRUE(downloaded_requests().empty());
    EXPECT_TRUE(starter.starts().empty());
}

TEST_F(OfferSdkTest, TimedOutDownloadStillReportsTheEnd) {
    settings.timeout = 200ms;
    http.set("https://cdn.example/3.exe", Answer::hanging());
    auto sdk = make_sdk();
    TC32Slides* slides = load_and_check(*sdk, {{1, 0}});
    ASSERT_TRUE(sdk->InstallAsync(slides, recorder.callback()));
    ASSERT_TRUE(recorder.wait_for_finish(10s));
    const auto calls = recorder.calls();
    expect_callback_contract(calls);
    EXPECT_EQ(calls, (std::vector<CallbackCall>{{u"Установить плеер", 0, false}, {u"", 0, true}}));
    EXPECT_TRUE(starter.starts().empty());
    EXPECT_TRUE(std::filesystem::is_empty(downloads.native()));
}

TEST_F(OfferSdkTest, FinalizeCancelsATransferInProgressAndEndsTheCalls) {
    settings.timeout = 60s;
    http.set("https://cdn.example/1.exe", Answer::hanging());
    auto sdk = make_sdk();
    TC32Slides* slides = load_and_check(*sdk, {{0, 0}, {1, 0}});
    ASSERT_TRUE(sdk->InstallAsync(slides, recorder.callback()));
    ASSERT_TRUE(http.wait_for_begun(2, 10s));  // the list and the first installer

    const auto before = std::chrono::steady_clock::now();
    sdk->Finalize();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 10s);
    EXPECT_EQ(http.returned(), http.begun());  // the transfer thread has ended
    // No call begins after Finalize; one that had begun may still be
    // entering the callback (Finalize cannot wait for it: it may be
    // waiting for this very thread).
    const size_t calls = recorder.calls().size();
    std::this_thread::sleep_for(50ms);
    const size_t settled = recorder.calls().size();
    EXPECT_LE(settled, calls + 1);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(recorder.calls().size(), settled);
    for (const auto& call : recorder.calls()) EXPECT_FALSE(call.finish);
    EXPECT_TRUE(starter.starts().empty());
    EXPECT_EQ(downloaded_requests(), std::vector<std::string>{"https://cdn.example/1.exe"});

    EXPECT_EQ(sdk->LoadSettingsSync(), nullptr);
    EXPECT_FALSE(sdk->InstallAsync(slides, recorder.callback()));
}

TEST_F(OfferSdkTest, FinalizeWhileTheLastCallWaitsForTheFinalizingThread) {
    // The window's way: the callback waits until the window thread has
    // handled the end, and that handling calls Finalize. The callback keeps
    // what it uses alive itself: it is still returning after Finalize.
    auto sdk = make_sdk();
    TC32Slides* slides = load_and_check(*sdk, {{0, 1}});
    auto end_seen = std::make_shared<std::promise<void>>();
    auto handled = std::make_shared<std::promise<void>>();
    std::future<void> end_future = end_seen->get_future();
    std::shared_future<void> handled_future = handled->get_future().share();
    ASSERT_TRUE(sdk->InstallAsync(slides, [end_seen, handled_future](std::u16string_view, uint32_t, bool finish) {
        if (!finish) return;
        end_seen->set_value();
        handled_future.wait();
    }));
    ASSERT_EQ(end_future.wait_for(10s), std::future_status::ready);
    sdk->Finalize();  // must not wait for the callback that waits for us
    handled->set_value();
    sdk.reset();
    EXPECT_EQ(starter.starts().size(), 1u);
}

TEST_F(OfferSdkTest, FinalizeFromInsideTheCallback) {
    auto sdk = make_sdk();
    TC32Slides* slides = load_and_check(*sdk, {{0, 0}});
    OfferSdk* raw = sdk.get();
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> done_future = done->get_future();
    ASSERT_TRUE(sdk->InstallAsync(slides, [raw, done](std::u16string_view, uint32_t, bool finish) {
        if (!finish) return;
        raw->Finalize();
        done->set_value();
    }));
    ASSERT_EQ(done_future.wait_for(10s), std::future_status::ready);
    sdk.reset();
}

}  // namespace
}  // namespace brindle::offers
