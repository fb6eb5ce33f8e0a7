/*
 * Builds C-style offer slide records from lists of titles, and hands out a PartnerOfferApi of
 * lambdas that count each call and act on those records. An install runs its reports on a worker
 * thread, which can be gated by permits from Release, while Finalize waits on the same mutex and
 * condition variable for the worker's end. OfferProcess wires a main window to the machine's fakes
 * and the API, and pumps its messages until a condition holds.
 */
#include "app/offers_fake_sdk.h"

#include <algorithm>

namespace brindle::app_test {

namespace {

// Zero-fills the field first, then copies at most kC32TextUnits - 1 units, so the last unit always
// stays a terminator and longer text is cut.
void put_text(char16_t (&field)[kC32TextUnits], std::u16string_view text) {
    std::fill(std::begin(field), std::end(field), u'\0');
    std::copy_n(text.begin(), std::min<size_t>(text.size(), kC32TextUnits - 1), field);
}

// Reads up to the first zero unit, or the whole field if it has none.
std::u16string text_of(const char16_t (&field)[kC32TextUnits]) {
    return std::u16string(field, std::find(field, field + kC32TextUnits, u'\0'));
}

}  // namespace

FakeOfferSdk::FakeOfferSdk(std::vector<std::vector<std::u16string>> slides) {
    slides_.resize(slides.size());
    boxes_.resize(slides.size());
    for (size_t s = 0; s < slides.size(); ++s) {
        TC32Slide& slide = slides_[s];
        // Names slides by index from 'A': slide 2 becomes "Offer C".
        put_text(slide.Name, u"Offer " + std::u16string(1, static_cast<char16_t>(u'A' + s)));
        put_text(slide.Description, u"");
        boxes_[s].resize(slides[s].size());
        for (size_t b = 0; b < slides[s].size(); ++b) {
            put_text(boxes_[s][b].Title, slides[s][b]);
            boxes_[s][b].Checked = 0;
        }
        slide.CheckBoxCount = static_cast<uint32_t>(boxes_[s].size());
        // A slide with no boxes gets a null pointer instead of an empty vector's data.
        slide.CheckBoxes = boxes_[s].empty() ? nullptr : boxes_[s].data();
    }
    root_.Count = static_cast<int32_t>(slides_.size());
    root_.Slides = slides_.empty() ? nullptr : slides_.data();
}

FakeOfferSdk::~FakeOfferSdk() {
    {
        std::lock_guard lock(mutex_);
        // Clearing held lets a worker still waiting at the gate run its remaining reports, so the
        // join below can end.
        held = false;
    }
    changed_.notify_all();
    if (worker_.joinable()) worker_.join();
}

void FakeOfferSdk::Release(int reports) {
    {
        std::lock_guard lock(mutex_);
        // Permits add up: Release(3) lets three reports through.
        permits_ += reports;
    }
    changed_.notify_all();
}

PartnerOfferApi FakeOfferSdk::Api() {
    PartnerOfferApi api;
    api.ApiInit = [this](const char16_t* text) {
        ++inits;
        place = text ? std::u16string(text) : u"";
        return 1u;
    };
    api.LoadSettingsSync = [this]() -> TC32Slides* {
        ++loads;
        return loadsNothing ? nullptr : &root_;
    };
    api.InstallAsync = [this](TC32Slides* slides, TC32InstallCallback callback) {
        ++installs;
        // The marks are applied as the call comes, on the caller's thread.
        applied.clear();
        // By default, each checked box gives a 50 report and then a 100 report with its title,
        // followed by one report with finish set to 1. Two checked boxes give five reports.
        std::vector<Report> reports;
        for (int s = 0; slides && s < slides->Count; ++s) {
            const TC32Slide& slide = slides->Slides[s];
            applied.emplace_back();
            for (uint32_t b = 0; b < slide.CheckBoxCount; ++b) {
                applied.back().push_back(slide.CheckBoxes[b].Checked);
                if (slide.CheckBoxes[b].Checked == 0) continue;
                const std::u16string title = text_of(slide.CheckBoxes[b].Title);
                reports.push_back({title, 50, 0});
                reports.push_back({title, 100, 0});
            }
        }
        reports.push_back({u"", 100, 1});
        // A script replaces the whole list; applied has already been recorded by then.
        if (script) reports = script();
        worker_ = std::thread([this, callback, reports] { Run(callback, reports); });
        return 0u;
    };
    api.Finalize = [this]() {
        // The real SDK waits for its threads here.
        std::unique_lock lock(mutex_);
        // Waits at most 3 s for done_. It reports 1 either way and keeps in finalizedAfterEnd
        // whether the worker had ended.
        const bool ended = changed_.wait_for(lock, std::chrono::seconds(3), [&] { return done_; });
        finalizedAfterEnd = ended;
        ++finalizes;
        return 1u;
    };
    return api;
}

void FakeOfferSdk::Run(TC32InstallCallback callback, std::vector<Report> reports) {
    for (const Report& report : reports) {
        {
            std::unique_lock lock(mutex_);
            // When held is set, each report consumes one permit; when it is clear, reports pass
            // freely.
            changed_.wait(lock, [&] { return !held || permits_ > 0; });
            if (held) --permits_;
        }
        (void)callback(report.status.c_str(), report.progress, report.finish);
        ++returned;
    }
    {
        std::lock_guard lock(mutex_);
        done_ = true;
    }
    changed_.notify_all();
}

OfferProcess::OfferProcess(Machine& m, std::u16string_view program, PartnerOfferApi api,
                           std::vector<std::u16string> suppressed, std::vector<std::u16string> arguments)
    : machine(m) {
    MainWindowServices services{
        EngineServices{machine.files, dialogs, shell, selfDelete, &machine.registry},
        AppServices{&locks, &machine.processes, &browser, &machine.startMenu, &messages},
        gui::GuiContext{timers, *face},
        std::u16string(program),
        u"",
        std::move(arguments),
        true,
        u"",
        std::move(api),
        std::move(suppressed),
    };
    form_ = std::make_unique<TfrmMain>(std::move(services));
    form_->SetBackend(&backend);
    // Answers the language picker with English at once, so FormCreate does not wait on a choice.
    form_->ShowLanguagePicker = [this](bool) { form_->zuLangManager.ChangeLanguage(u"EN"); };
    n9_ = std::make_unique<engine_test::N9Action>(machine.files);
    n9_->SetActionManager(&form_->zuActionManager);
}

OfferProcess::~OfferProcess() {
    form_.reset();
    n9_.reset();
}

TfrmMain& OfferProcess::Start() {
    form_->FormCreate();
    return *form_;
}

bool OfferProcess::PumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        // Sleeps 1 ms only when no message was handled, so a busy queue drains without delay.
        if (!form_->PollWindowMessages()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace brindle::app_test
