// The offers page end to end: the main window bound to the real offer SDK,
// which fetches a signed list over the system's HTTP client from a
// loopback offer service, downloads the chosen installers from it, checks
// them and hands them to a starter that records instead of running them.

#include <gtest/gtest.h>

#include <ctime>

#include "app/offers_fake_sdk.h"
#include "loopback_http_server.h"
#include "offer_test_support.h"
#include "offers/offer_sdk.h"
#include "offers/p256_signer.h"
#include "offers/signed_offer_list.h"

namespace brindle::app_test {
namespace {

using namespace std::chrono_literals;
using offer_service::LoopbackHttpServer;
using offer_service::LoopbackServerOptions;
using offers::OfferList;
using offers::OfferSdk;
using offers::OfferSdkServices;
using offers::OfferSettings;
namespace ot = offers::testing;
namespace phrase = window_phrase;


int64_t now() { return static_cast<int64_t>(std::time(nullptr)); }

// The four functions over one SDK object.
PartnerOfferApi bind(OfferSdk& sdk) {
    PartnerOfferApi api;
    api.ApiInit = [&sdk](const char16_t* place) { return sdk.Init(place) ? 1u : 0u; };
    api.LoadSettingsSync = [&sdk] { return sdk.LoadSettingsSync(); };
    api.InstallAsync = [&sdk](TC32Slides* slides, TC32InstallCallback callback) {
        const bool started =
            sdk.InstallAsync(slides, [callback](std::u16string_view status, uint32_t progress, bool finish) {
                const std::u16string text(status);
                (void)callback(text.c_str(), progress, finish ? 1u : 0u);
            });
        return started ? 1u : 0u;
    };
    api.Finalize = [&sdk] {
        sdk.Finalize();
        return 1u;
    };
    return api;
}

// The sample list (two slides, three programs) with its installers on
// `installers`.
OfferList list_at(const std::string& installers) {
    OfferList list = ot::sample_list(now() + 3600);
    int n = 1;
    for (auto& slide : list.slides) {
        for (auto& box : slide.check_boxes) box.installer_url = installers + "/" + std::to_string(n++) + ".exe";
    }
    return list;
}

class OffersWindowEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        machine.AddRememberedGame(kGame);
        machine.AddPackage(kInstaller);
        settings.public_key = ot::test_key().public_key;
        settings.timeout = 2s;
    }

    std::unique_ptr<LoopbackHttpServer> Serve(LoopbackServerOptions options) {
        auto server = LoopbackHttpServer::Start(std::move(options));
        EXPECT_TRUE(server) << (server ? "" : server.error().message);
        return server ? std::move(*server) : nullptr;
    }
    // A service that answers the list and the installers; `list` gets the
    // service's own address for its installers.
    std::unique_ptr<LoopbackHttpServer> Service(const std::function<std::vector<uint8_t>(const std::string&)>& list,
                                                bool tamperInstaller = false) {
        // The port is known only once the server runs: a first server picks
        // it, the real one takes it over.
        LoopbackServerOptions options;
        for (int n = 1; n <= 3; ++n) {
            std::vector<uint8_t> body = ot::installer_body(n);
            if (tamperInstaller && n == 2) body[100] ^= 1;
            options.files["/" + std::to_string(n) + ".exe"] = body;
        }
        auto probe = Serve(options);
        if (!probe) return nullptr;
        const uint16_t port = probe->port();
        const std::string base = probe->Url("");
        probe.reset();
        options.port = port;
        options.files["/list"] = list(base);
        settings.service_url = base + "/list";
        return Serve(options);
    }

    Machine machine;
    OfferSettings settings;
    std::unique_ptr<offers::HttpClient> http = offers::MakeSystemHttpClient();
    ot::RecordingStarter starter;
    ot::TempFolder downloads;
};

TEST_F(OffersWindowEndToEnd, SignedListGivesThePageAndTheChosenProgramsStart) {
    auto service = Service([](const std::string& base) {
        return ot::sign_list(offers::write_offer_list(list_at(base)), ot::test_key());
    });
    ASSERT_TRUE(service);
    OfferSdk sdk(settings, OfferSdkServices{http.get(), &starter, downloads.path(), [] { return now(); }});
    OfferProcess p(machine, kInstaller, bind(sdk));
    TfrmMain& w = p.Start();
    ASSERT_TRUE(w.HasOffers) << sdk.last_error();
    ASSERT_EQ(w.Offers.size(), 3u);
    EXPECT_EQ(w.Offers[2]->lbl.Caption(), u"Установить плеер");

    w.btnInstallClick();  // the offers page
    w.chkUserInstallClick();
    w.Offers[1]->lbl.Click();  // the first slide's second program is not wanted
    w.btnInstallClick();       // the run
    EXPECT_EQ(w.OfferShare, 4);
    ASSERT_TRUE(p.PumpUntil([&] { return w.Step == 3 && w.PartnerOffers().Released(); }));
    EXPECT_FALSE(w.Running);
    EXPECT_EQ(w.lblStatus.Caption(), w.Phrase(phrase::kInstallSucceeded));
    EXPECT_EQ(w.Progress.Position(), 100);
    const auto starts = starter.starts();
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0].content, ot::installer_body(1));
    EXPECT_EQ(starts[1].content, ot::installer_body(3));
}

TEST_F(OffersWindowEndToEnd, NoPageWithoutAServiceOrATrustedList) {
    struct Case {
        const char* what;
        std::function<std::vector<uint8_t>(const std::string&)> list;  // null: no service configured
    };
    const std::vector<Case> cases = {
        {"no service configured", nullptr},
        {"signed with another key",
         [](const std::string& base) {
             return ot::sign_list(offers::write_offer_list(list_at(base)), ot::other_key());
         }},
        {"changed after signing",
         [](const std::string& base) {
             const std::string text = offers::write_offer_list(list_at(base));
             auto signature = offers::sign_p256_sha256(ot::test_key(), ot::bytes_of(text));
             EXPECT_TRUE(signature);
             // Another program behind the first line, under the old signature.
             OfferList changed = list_at(base);
             changed.slides[0].check_boxes[0].installer_url = base + "/2.exe";
             const std::string changedText = offers::write_offer_list(changed);
             return ot::bytes_of(offers::write_signed_offer_list(ot::bytes_of(changedText),
                                                                 signature ? *signature : std::vector<uint8_t>{}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings.service_url.clear();
        std::unique_ptr<LoopbackHttpServer> service;
        if (c.list) {
            service = Service(c.list);
            ASSERT_TRUE(service);
        }
        OfferSdk sdk(settings, OfferSdkServices{http.get(), &starter, downloads.path(), [] { return now(); }});
        OfferProcess p(machine, kInstaller, bind(sdk));
        TfrmMain& w = p.Start();
        EXPECT_FALSE(w.HasOffers);
        // The SDK says why it gave nothing.
        EXPECT_FALSE(sdk.last_error().empty());
        w.btnInstallClick();  // the run at once
        ASSERT_TRUE(p.PumpUntil([&] { return w.Step == 3; }));
        EXPECT_EQ(w.lblStatus.Caption(), w.Phrase(phrase::kInstallSucceeded));
        EXPECT_TRUE(starter.starts().empty());
    }
}

TEST_F(OffersWindowEndToEnd, ATamperedInstallerNeverStartsAndTheWindowFinishes) {
    auto service = Service(
        [](const std::string& base) {
            return ot::sign_list(offers::write_offer_list(list_at(base)), ot::test_key());
        },
        true);
    ASSERT_TRUE(service);
    OfferSdk sdk(settings, OfferSdkServices{http.get(), &starter, downloads.path(), [] { return now(); }});
    OfferProcess p(machine, kInstaller, bind(sdk));
    TfrmMain& w = p.Start();
    ASSERT_TRUE(w.HasOffers) << sdk.last_error();
    w.btnInstallClick();
    w.btnInstallClick();  // full mode: all three
    ASSERT_TRUE(p.PumpUntil([&] { return w.Step == 3 && w.PartnerOffers().Released(); }));
    EXPECT_EQ(w.lblStatus.Caption(), w.Phrase(phrase::kInstallSucceeded));
    const auto starts = starter.starts();
    ASSERT_EQ(starts.size(), 2u);
    for (const auto& start : starts) EXPECT_NE(start.content, ot::installer_body(2));
}

TEST_F(OffersWindowEndToEnd, AnInstallerServiceThatNeverAnswersEndsAfterTheTimeOut) {
    // The installers live on a second service that takes requests and never
    // answers them.
    LoopbackServerOptions silent;
    silent.never_answer = true;
    auto installers = Serve(silent);
    ASSERT_TRUE(installers);
    const std::string installersAt = installers->Url("");
    auto service = Service([&](const std::string&) {
        return ot::sign_list(offers::write_offer_list(list_at(installersAt)), ot::test_key());
    });
    ASSERT_TRUE(service);
    settings.timeout = 1s;
    OfferSdk sdk(settings, OfferSdkServices{http.get(), &starter, downloads.path(), [] { return now(); }});
    OfferProcess p(machine, kInstaller, bind(sdk));
    TfrmMain& w = p.Start();
    ASSERT_TRUE(w.HasOffers) << sdk.last_error();
    w.btnInstallClick();
    w.btnInstallClick();
    EXPECT_TRUE(w.Running);  // waiting for the partner installation
    ASSERT_TRUE(p.PumpUntil([&] { return w.Step == 3 && w.PartnerOffers().Released(); }));
    EXPECT_FALSE(w.Running);
    EXPECT_EQ(w.lblStatus.Caption(), w.Phrase(phrase::kInstallSucceeded));
    EXPECT_TRUE(starter.starts().empty());
}

}  // namespace
}  // namespace brindle::app_test
