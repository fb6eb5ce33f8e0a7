#pragma once
// A partner-offer SDK for tests: slides made from titles, an install that
// runs on its own thread and reports through the window's callback (step
// by step when a test holds it at a gate), and a record of what the window
// asked of it. Plus an installer process whose window is bound to it.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window_test_support.h"
#include "app/partner_offer_api.h"

namespace brindle::app_test {

class FakeOfferSdk {
public:
    // One list of check-box titles per slide.
    explicit FakeOfferSdk(std::vector<std::vector<std::u16string>> slides);
    ~FakeOfferSdk();
    FakeOfferSdk(const FakeOfferSdk&) = delete;
    FakeOfferSdk& operator=(const FakeOfferSdk&) = delete;

    PartnerOfferApi Api();

    // The install thread's reports, in order, made when the install starts
    // (`applied` is known then); the default reports every chosen program
    // (50 %, then 100 % with its name) and then the end.
    struct Report {
        std::u16string status;
        uint32_t progress = 0;
        uint32_t finish = 0;
    };
    std::function<std::vector<Report>()> script;
    // Held: every report waits until Release lets it go.
    bool held = false;
    void Release(int reports = 1);

    // The Checked marks the install found, per slide and box.
    std::vector<std::vector<uint32_t>> applied;
    // The records as the window left them.
    TC32Slides* Slides() { return &root_; }

    bool loadsNothing = false;
    std::atomic<int> inits{0};
    std::atomic<int> loads{0};
    std::atomic<int> installs{0};
    std::atomic<int> finalizes{0};
    std::atomic<int> returned{0};  // reports whose callback returned
    // Finalize came after the install thread's last report had returned.
    std::atomic<bool> finalizedAfterEnd{false};
    std::u16string place;

private:
    void Run(TC32InstallCallback callback, std::vector<Report> reports);

    std::vector<TC32Slide> slides_;
    std::vector<std::vector<TC32CheckBox>> boxes_;
    TC32Slides root_{};
    std::thread worker_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int permits_ = 0;
    bool done_ = false;
};

// An installer whose window gets `api` and the suppressed texts.
class OfferProcess {
public:
    OfferProcess(Machine& machine, std::u16string_view program, PartnerOfferApi api,
                 std::vector<std::u16string> suppressed = {}, std::vector<std::u16string> arguments = {});
    ~OfferProcess();

    TfrmMain& Start();
    TfrmMain& Form() { return *form_; }
    // Pumps the window's messages until `done` holds or 10 s passed.
    bool PumpUntil(const std::function<bool()>& done);
    // Drops the window (as the program does when it ends).
    void Close() { form_.reset(); }

    Machine& machine;
    FakeDialogs dialogs;
    FakeShell shell{std::u16string(kDocuments), &machine.files};
    FakeSelfDelete selfDelete;
    FakeNamedLocks locks{machine.locks};
    FakeWindowMessages messages{machine.windows};
    FakeFolderBrowser browser;
    gui::FakeClock clock;
    gui::TimerQueue timers{clock};
    std::unique_ptr<gui::Typeface> face = gui::Typeface::BuiltIn();
    gui::HeadlessBackend backend;

private:
    std::unique_ptr<TfrmMain> form_;
    std::unique_ptr<engine_test::N9Action> n9_;
};

}  // namespace brindle::app_test
