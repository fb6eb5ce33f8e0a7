#pragma once
// The main window's side of the partner-offer SDK: initialising it, the
// slides it handed out, the installation of the chosen offers with the
// relay its threads report through, and the SDK's release once the
// installation ended (or when the window goes while it still runs).
//
// The SDK's callback is a plain function without a context, so the relay
// of the installation in progress is reached through one route per
// process (PartnerOfferSession::Callback).

#include <cstdint>
#include <functional>
#include <memory>

#include "app/frm_main_offers_relay.h"
#include "app/partner_offer_api.h"

namespace brindle {

class PartnerOfferSession {
public:
    explicit PartnerOfferSession(PartnerOfferApi api) : api_(std::move(api)) {}
    ~PartnerOfferSession();
    PartnerOfferSession(const PartnerOfferSession&) = delete;
    PartnerOfferSession& operator=(const PartnerOfferSession&) = delete;

    // An SDK is bound: offers can be fetched and installed.
    bool Available() const { return api_.Bound(); }
    // Applies the window's place identifier.
    void Init();
    // Fetches the offers (blocks while the SDK asks its service); null when
    // there are none. The slides stay with the SDK.
    TC32Slides* Load();
    TC32Slides* Slides() const { return slides_; }

    // Hands the marked slides to the SDK, whose threads report through
    // `callback`; false when nothing was started.
    bool Install(TC32InstallCallback callback);
    // Progress messages are acted on only between Install and Ended.
    bool Installing() const { return installing_; }
    // The installation reported its end: later messages are ignored and
    // the SDK is released on the next Poll, after the handler that saw the
    // end has returned and its sender was let go.
    void Ended();
    bool Released() const { return released_; }

    // Window thread: hands the waiting progress messages to `handle`, then
    // releases the SDK when the installation ended. True when anything
    // happened.
    bool Poll(const std::function<void(const PartnerProgressMessage&)>& handle);

    // The route from an SDK thread to the installation in progress: sends
    // the three values as message 1126 and waits until the window handled
    // it (or no longer listens). Without an installation in progress the
    // call returns at once.
    static void Callback(const char16_t* status, uint32_t progress, uint32_t finish);

private:
    void Release();

    PartnerOfferApi api_;
    TC32Slides* slides_ = nullptr;
    std::shared_ptr<PartnerProgressRelay> relay_;
    bool installing_ = false;
    bool releasePending_ = false;
    bool released_ = false;
};

}  // namespace brindle
