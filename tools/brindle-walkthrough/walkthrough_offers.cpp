/*
 * Builds a fixed tree of two offer slides in vectors this object owns, and returns a
 * PartnerOfferApi whose callbacks serve that tree. The constructor fills slides_ and boxes_ and
 * then points root_ and each slide at their storage, so those vectors must not be resized
 * afterwards.
 */
#include "walkthrough_offers.h"

#include <algorithm>
#include <string_view>

namespace brindle::walkthrough {

namespace {

// The field is zero-filled and then receives at most kC32TextUnits - 1 units, so it always ends in
// a zero and longer text is cut off.
void put_text(char16_t (&field)[kC32TextUnits], std::u16string_view text) {
    std::fill(std::begin(field), std::end(field), u'\0');
    std::copy_n(text.begin(), std::min<size_t>(text.size(), kC32TextUnits - 1), field);
}

}  // namespace

DemoOffers::DemoOffers() {
    const std::vector<std::vector<std::u16string_view>> titles = {
        {u"Install Photo Studio, a free editor for your screenshots",
         u"Add the Photo Studio plug-ins for film filters"},
        {u"Install Road Radio, an internet radio player with racing music stations"},
    };
    // Both vectors are sized before any data() pointer is taken, so the pointers stored below stay
    // valid.
    slides_.resize(titles.size());
    boxes_.resize(titles.size());
    for (size_t s = 0; s < titles.size(); ++s) {
        TC32Slide& slide = slides_[s];
        put_text(slide.Name, s == 0 ? u"Photo Studio" : u"Road Radio");
        put_text(slide.Description, u"");
        boxes_[s].resize(titles[s].size());
        for (size_t b = 0; b < titles[s].size(); ++b) put_text(boxes_[s][b].Title, titles[s][b]);
        slide.CheckBoxCount = static_cast<uint32_t>(boxes_[s].size());
        slide.CheckBoxes = boxes_[s].data();
    }
    root_.Count = static_cast<int32_t>(slides_.size());
    root_.Slides = slides_.data();
}

PartnerOfferApi DemoOffers::Api() {
    PartnerOfferApi api;
    // Init and Finalize always report 1, and LoadSettingsSync hands out a pointer into this
    // object.
    api.ApiInit = [](const char16_t*) { return 1u; };
    api.LoadSettingsSync = [this] { return &root_; };
    // Never reached: the picture is taken before any run.
    api.InstallAsync = [](TC32Slides*, TC32InstallCallback) { return 0u; };
    api.Finalize = [] { return 1u; };
    return api;
}

}  // namespace brindle::walkthrough
