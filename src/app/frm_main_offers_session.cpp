#include "app/frm_main_offers_session.h"

#include <mutex>
#include <thread>

namespace brindle {

namespace {

// The relay of the installation in progress. The SDK's callback carries no
// context, so this is the one place its threads find the window by.
struct Route {
    std::mutex mutex;
    std::shared_ptr<PartnerProgressRelay> relay;
    std::thread::id windowThread;
};

Route& route() {
    static Route instance;
    return instance;
}

void set_route(std::shared_ptr<PartnerProgressRelay> relay) {
    Route& r = route();
    std::lock_guard lock(r.mutex);
    r.relay = std::move(relay);
    r.windowThread = std::this_thread::get_id();
}

void clear_route(const std::shared_ptr<PartnerProgressRelay>& relay) {
    Route& r = route();
    std::lock_guard lock(r.mutex);
    if (r.relay == relay) r.relay.reset();
}

// The status text as the SDK handed it: zero-terminated, but never read
// beyond its record's 1024 units.
std::u16string status_text(const char16_t* status) {
    std::u16string text;
    if (!status) return text;
    for (int i = 0; i < kC32TextUnits - 1 && status[i] != u'\0'; ++i) text.push_back(status[i]);
    return text;
}

}  // namespace

PartnerOfferSession::~PartnerOfferSession() {
    // The window goes: SDK threads still reporting are let go, and the SDK
    // stops its transfers before the slides' owner disappears.
    if (relay_) {
        relay_->Close();
        clear_route(relay_);
    }
    if (installing_ || releasePending_) Release();
}

void PartnerOfferSession::Init() {
    if (api_.ApiInit) (void)api_.ApiInit(kPartnerOfferPlace);
}

TC32Slides* PartnerOfferSession::Load() {
    slides_ = api_.LoadSettingsSync ? api_.LoadSettingsSync() : nullptr;
    return slides_;
}

bool PartnerOfferSession::Install(TC32InstallCallback callback) {
    if (!Available() || !slides_ || installing_ || released_) return false;
    relay_ = std::make_shared<PartnerProgressRelay>();
    set_route(relay_);
    installing_ = true;
    (void)api_.InstallAsync(slides_, callback);
    return true;
}

void PartnerOfferSession::Ended() {
    installing_ = false;
    releasePending_ = true;
}

bool PartnerOfferSession::Poll(const std::function<void(const PartnerProgressMessage&)>& handle) {
    bool any = false;
    if (relay_) any = relay_->Deliver(handle);
    if (releasePending_) {
        Release();
        any = true;
    }
    return any;
}

void PartnerOfferSession::Release() {
    releasePending_ = false;
    installing_ = false;
    if (released_) return;
    released_ = true;
    // Threads still sending are let go first: the SDK may wait for them
    // while it cancels its transfers.
    if (relay_) {
        relay_->Close();
        clear_route(relay_);
    }
    if (api_.Finalize) (void)api_.Finalize();
}

void PartnerOfferSession::Callback(const char16_t* status, uint32_t progress, uint32_t finish) {
    std::shared_ptr<PartnerProgressRelay> relay;
    bool onWindowThread = false;
    {
        Route& r = route();
        std::lock_guard lock(r.mutex);
        relay = r.relay;
        onWindowThread = r.windowThread == std::this_thread::get_id();
    }
    if (!relay) return;
    PartnerProgressMessage message{status_text(status), progress, finish};
    // The SDK calls back on its own threads only; one that called on the
    // window's thread would wait for itself.
    if (onWindowThread) {
        relay->Post(std::move(message));
        return;
    }
    (void)relay->Send(std::move(message));
}

}  // namespace brindle
