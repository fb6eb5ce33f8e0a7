// The SDK over the system's own services: the HTTP client against a
// loopback server, the download folder and the process starter. POSIX
// only: the installer here is a shell script that writes down the
// arguments it received.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <thread>

#include "loopback_http_server.h"
#include "offer_test_support.h"
#include "offers/offer_sdk.h"
#include "offers/offer_system_folders.h"
#include "offers/signed_offer_list.h"

namespace brindle::offers {
namespace {

using namespace testing;
using namespace std::chrono_literals;

TEST(OfferSystem, DownloadFolderIsPrivate) {
    auto folder = make_download_folder();
    ASSERT_TRUE(folder) << folder.error().message;
    struct stat info {};
    ASSERT_EQ(::stat(folder->c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    std::filesystem::remove_all(*folder);
}

TEST(OfferSystem, SignedListFromALoopbackServiceInstallsWithExactArguments) {
    TempFolder work;
    const auto marker = work.native() / "arguments.txt";
    const std::string script = "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + marker.string() + "'\n";
    const std::vector<std::string> arguments = {"--quiet", "a \"quoted\" arg; rm -rf /", "$(touch pwned)", "two  blanks"};

    offer_service::LoopbackServerOptions options;
    options.files["/setup.sh"] = bytes_of(script);
    // A first server picks the port, which the signed list has to name.
    auto first = offer_service::LoopbackHttpServer::Start(options);
    ASSERT_TRUE(first) << first.error().message;

    OfferList list;
    list.expires = std::time(nullptr) + 3600;
    OfferSlide slide;
    slide.name = u"Script";
    OfferCheckBox box;
    box.title = u"Run the script";
    box.installer_url = (*first)->Url("/setup.sh");
    box.sha256 = sha256(bytes_of(script)).value();
    box.arguments = arguments;
    slide.check_boxes = {box};
    list.slides = {slide};
    options.files["/list"] = sign_list(write_offer_list(list), test_key());
    options.port = (*first)->port();
    (*first)->Stop();
    first->reset();
    auto server = offer_service::LoopbackHttpServer::Start(options);
    ASSERT_TRUE(server) << server.error().message;

    OfferSettings settings;
    settings.service_url = (*server)->Url("/list");
    settings.public_key = test_key().public_key;
    settings.timeout = 10s;
    auto http = MakeSystemHttpClient();
    auto starter = make_system_installer_starter();
    TempFolder downloads;
    OfferSdk sdk(settings, OfferSdkServices{http.get(), starter.get(), downloads.path(),
                                            [] { return static_cast<int64_t>(std::time(nullptr)); }});
    ASSERT_TRUE(sdk.Init(u"389"));
    TC32Slides* slides = sdk.LoadSettingsSync();
    ASSERT_NE(slides, nullptr) << sdk.last_error();
    slides->Slides[0].CheckBoxes[0].Checked = 1;
    CallbackRecorder recorder;
    ASSERT_TRUE(sdk.InstallAsync(slides, recorder.callback()));
    ASSERT_TRUE(recorder.wait_for_finish(20s));
    EXPECT_EQ(recorder.calls().back(), (CallbackCall{u"", 100, true}));
    EXPECT_EQ((*server)->Requests(), (std::vector<std::string>{"/list?place=389", "/setup.sh"}));

    for (int i = 0; i < 500 && !std::filesystem::exists(marker); ++i) std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(50ms);  // the script may still be writing
    std::ifstream file(marker);
    std::vector<std::string> received;
    for (std::string line; std::getline(file, line);) received.push_back(line);
    EXPECT_EQ(received, arguments);
    EXPECT_FALSE(std::filesystem::exists("pwned"));
}

}  // namespace
}  // namespace brindle::offers
