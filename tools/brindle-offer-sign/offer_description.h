#pragma once
// The signer's input: an offer list as docs/offers.md describes it, with
// two conveniences for whoever writes it by hand:
//  - "format" and "expires" may be left out ("expires" then comes from the
//    signer's --valid-days);
//  - a check box may name its installer with "installer_file" (relative to
//    the description's folder) instead of giving "sha256"; the signer
//    computes the digest.
// The result is checked by the same reader the SDK uses, so a list the
// signer writes is always one the SDK accepts (until it expires).

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "base/expected.h"
#include "offers/offer_list.h"

namespace brindle::offer_sign {

Expected<offers::OfferList> read_offer_description(std::string_view text, const std::filesystem::path& folder,
                                                   int64_t default_expires);

}  // namespace brindle::offer_sign
