#pragma once
// ECDSA P-256 over SHA-256, the signature of the offer list. A signature
// is r and s as 32-byte big-endian numbers, one after the other (64 bytes),
// the form BCrypt uses; the OpenSSL back end converts it to DER itself.

#include <cstdint>
#include <span>

#include "base/expected.h"
#include "offers/public_key.h"

namespace brindle::offers {

inline constexpr size_t kP256SignatureSize = 64;

// Succeeds only when `signature` signs SHA-256(`message`) under `key`. A
// point off the curve, a signature of the wrong size and a mismatch all
// fail, with a message saying which.
Status verify_p256_sha256(const P256PublicKey& key, std::span<const uint8_t> message,
                          std::span<const uint8_t> signature);

}  // namespace brindle::offers
