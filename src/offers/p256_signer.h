#pragma once
// Signing with an ECDSA P-256 key, for the list signer tool and the tests
// (the installer itself only verifies). Signatures have the 64-byte r || s
// form of signature_verifier.h.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "base/expected.h"
#include "offers/public_key.h"

namespace brindle::offers {

struct P256KeyPair {
    P256PublicKey public_key{};
    std::array<uint8_t, 32> private_key{};  // the scalar, big-endian
};

Expected<P256KeyPair> generate_p256_key_pair();
Expected<std::vector<uint8_t>> sign_p256_sha256(const P256KeyPair& key, std::span<const uint8_t> message);

}  // namespace brindle::offers
