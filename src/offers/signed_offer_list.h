#pragma once
// The signed envelope the offer service sends around the offer list:
//
// {
//   "format": 1,
//   "algorithm": "ECDSA-P256-SHA256",
//   "list": "<base64 of the offer list's exact bytes>",
//   "signature": "<128 hexadecimal digits: r then s, 32 bytes each>"
// }
//
// The signature covers the list's bytes as they are (base64 keeps them
// exact, so no JSON canonical form is needed). Only a list whose signature
// verifies against the configured key and whose "expires" lies in the
// future is read; anything else is ignored as a whole.

#include <cstdint>
#include <span>
#include <string>

#include "base/expected.h"
#include "offers/offer_list.h"
#include "offers/public_key.h"

namespace brindle::offers {

inline constexpr size_t kMaxSignedListBytes = 2u << 20;

// `now` is Unix time in seconds.
Expected<OfferList> open_signed_offer_list(std::span<const uint8_t> document, const P256PublicKey& key, int64_t now);
std::string write_signed_offer_list(std::span<const uint8_t> list_bytes, std::span<const uint8_t> signature);

}  // namespace brindle::offers
