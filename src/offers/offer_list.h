#pragma once
// The offer list: what the offer service sends, once its signature has been
// checked (signed_offer_list.h). A UTF-8 JSON object; the reader checks
// every count and length against the limits below, so whatever it accepts
// fits the fixed-size records of c32_api.h.
//
// {
//   "format": 1,
//   "expires": 1893456000,             // Unix time (UTC seconds); a list
//                                      // read after this is ignored
//   "slides": [                        // at most kMaxSlides
//     {
//       "name": "…", "description": "…",          // texts: ≤ kMaxTextUnits
//       "licence_urls": [ {"url": "https://…", "program": "…"} ],
//       "privacy_urls": [ {"url": "https://…", "program": "…"} ],
//       "check_boxes": [                           // at most kMaxCheckBoxes
//         { "title": "…",
//           "installer_url": "https://…",
//           "sha256": "<64 hexadecimal digits of the installer's digest>",
//           "arguments": ["/S", "…"] }             // the installer's argv[1..]
//       ]
//     }
//   ]
// }
//
// Unknown members are ignored so that a service may add fields; every
// member named above is required except "description", the two url lists
// and "arguments" (empty when absent).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/expected.h"
#include "offers/sha256.h"

namespace brindle::offers {

namespace offer_list_limits {
inline constexpr int kFormat = 1;
inline constexpr size_t kMaxPayloadBytes = 1u << 20;
inline constexpr size_t kMaxSlides = 16;
inline constexpr size_t kMaxCheckBoxes = 8;  // per slide
inline constexpr size_t kMaxUrls = 8;        // per list of documents
inline constexpr size_t kMaxArguments = 32;
inline constexpr size_t kMaxTextUnits = 1023;  // UTF-16 units; the records hold 1024 with the terminator
inline constexpr size_t kMaxUrlBytes = 1023;
}  // namespace offer_list_limits

struct OfferDocument {
    std::string url;  // http:// or https://
    std::u16string program;
    bool operator==(const OfferDocument&) const = default;
};

struct OfferCheckBox {
    std::u16string title;
    std::string installer_url;  // http:// or https://
    Sha256Digest sha256{};
    std::vector<std::string> arguments;  // UTF-8, passed one by one
    bool operator==(const OfferCheckBox&) const = default;
};

struct OfferSlide {
    std::u16string name;
    std::u16string description;
    std::vector<OfferDocument> licence_urls;
    std::vector<OfferDocument> privacy_urls;
    std::vector<OfferCheckBox> check_boxes;
    bool operator==(const OfferSlide&) const = default;
};

struct OfferList {
    int64_t expires = 0;
    std::vector<OfferSlide> slides;
    bool operator==(const OfferList&) const = default;
};

Expected<OfferList> read_offer_list(std::span<const uint8_t> payload);
// Writes what read_offer_list reads back (the list is assumed to be within
// the limits; the signer tool reads its output back to make sure).
std::string write_offer_list(const OfferList& list);

}  // namespace brindle::offers
