#pragma once
// Partner offers for the walk-through's picture of the offers page: two
// slides of made-up programs, served by a stand-in for the offer SDK that
// never installs anything (the walk-through leaves the page without a run).

#include <vector>

#include "app/partner_offer_api.h"

namespace brindle::walkthrough {

class DemoOffers {
public:
    DemoOffers();
    DemoOffers(const DemoOffers&) = delete;
    DemoOffers& operator=(const DemoOffers&) = delete;

    // Bound to this object, which must outlive the window.
    PartnerOfferApi Api();

private:
    std::vector<TC32Slide> slides_;
    std::vector<std::vector<TC32CheckBox>> boxes_;
    TC32Slides root_{};
};

}  // namespace brindle::walkthrough
