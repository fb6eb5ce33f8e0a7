/*
 * Copies an OfferList into the fixed-size C records of c32_api.h: one slide record per slide, with
 * its check boxes and two URL tables. Each array lives in a member vector that is sized before any
 * pointer into it is taken. The root and slide records point into those vectors, so the pointers
 * stay valid for the object's lifetime. checked() later reads the caller's ticks from the same
 * vectors.
 */
#include "offers/offer_records.h"

#include <algorithm>
#include <string_view>

#include "base/text.h"

namespace brindle::offers {

namespace {

// Zero-filled, at most 1023 units and always terminated.
void copy_text(char16_t (&target)[kC32TextUnits], std::u16string_view text) {
    // Zero-filling first leaves every unit after the text at 0. Copying at most kC32TextUnits - 1
    // units keeps the last one as the terminator, and longer text is cut.
    std::fill(std::begin(target), std::end(target), u'\0');
    const size_t count = std::min<size_t>(text.size(), kC32TextUnits - 1);
    std::copy_n(text.data(), count, target);
}

std::vector<TC32Url> make_urls(const std::vector<OfferDocument>& documents) {
    std::vector<TC32Url> urls(documents.size());
    for (size_t i = 0; i < documents.size(); ++i) {
        copy_text(urls[i].Url, utf8_to_utf16(documents[i].url));
        copy_text(urls[i].Soft, documents[i].program);
    }
    return urls;
}

TC32Urls view(std::vector<TC32Url>& urls) {
    // An empty table is a count of 0 with a null pointer.
    return TC32Urls{static_cast<uint32_t>(urls.size()), urls.empty() ? nullptr : urls.data()};
}

}  // namespace

OfferRecords::OfferRecords(const OfferList& list) {
    const size_t count = list.slides.size();
    slides_.resize(count);
    boxes_.resize(count);
    licence_urls_.resize(count);
    privacy_urls_.resize(count);
    for (size_t s = 0; s < count; ++s) {
        const OfferSlide& source = list.slides[s];
        TC32Slide& slide = slides_[s];
        copy_text(slide.Name, source.name);
        copy_text(slide.Description, source.description);
        licence_urls_[s] = make_urls(source.licence_urls);
        privacy_urls_[s] = make_urls(source.privacy_urls);
        // The views are taken after the vectors have been assigned to their slots, so they point
        // at the buffers the object keeps.
        slide.LicenseUrl = view(licence_urls_[s]);
        slide.ConfidentialUrl = view(privacy_urls_[s]);
        boxes_[s].resize(source.check_boxes.size());
        for (size_t b = 0; b < source.check_boxes.size(); ++b) {
            copy_text(boxes_[s][b].Title, source.check_boxes[b].title);
            boxes_[s][b].Checked = 0;
        }
        slide.CheckBoxCount = static_cast<uint32_t>(boxes_[s].size());
        slide.CheckBoxes = boxes_[s].empty() ? nullptr : boxes_[s].data();
    }
    root_.Count = static_cast<int32_t>(count);
    root_.Slides = slides_.empty() ? nullptr : slides_.data();
}

std::vector<CheckBoxPosition> OfferRecords::checked() const {
    std::vector<CheckBoxPosition> positions;
    for (size_t s = 0; s < boxes_.size(); ++s)
        for (size_t b = 0; b < boxes_[s].size(); ++b)
            if (boxes_[s][b].Checked != 0) positions.push_back({s, b});
    return positions;
}

}  // namespace brindle::offers
