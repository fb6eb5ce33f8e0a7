#pragma once
// The records of c32_api.h built from an offer list. The object owns all
// their memory, so the records stay valid for as long as it lives (the SDK
// keeps it until the next load or the end). The caller may write only the
// `Checked` fields; everything read back comes from the object's own
// copies, never from the counts or pointers in caller-writable memory.

#include <cstddef>
#include <vector>

#include "offers/c32_api.h"
#include "offers/offer_list.h"

namespace brindle::offers {

struct CheckBoxPosition {
    size_t slide = 0;
    size_t box = 0;
    bool operator==(const CheckBoxPosition&) const = default;
};

class OfferRecords {
public:
    // `list` must be within the limits of offer_list.h (read_offer_list
    // guarantees it).
    explicit OfferRecords(const OfferList& list);
    OfferRecords(const OfferRecords&) = delete;
    OfferRecords& operator=(const OfferRecords&) = delete;

    TC32Slides* slides() { return &root_; }
    bool owns(const TC32Slides* slides) const { return slides == &root_; }
    // The check boxes whose Checked is not 0, in slide order and, within a
    // slide, in box order.
    std::vector<CheckBoxPosition> checked() const;

private:
    TC32Slides root_{};
    std::vector<TC32Slide> slides_;
    std::vector<std::vector<TC32CheckBox>> boxes_;
    std::vector<std::vector<TC32Url>> licence_urls_;
    std::vector<std::vector<TC32Url>> privacy_urls_;
};

}  // namespace brindle::offers
