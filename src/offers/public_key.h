#pragma once
// The offer service's public key: an ECDSA key on the P-256 curve, held as
// its uncompressed point (0x04, X, Y; 65 bytes). Settings give it either
// as the point's hexadecimal digits or as a PEM "PUBLIC KEY" block (the
// SubjectPublicKeyInfo that `openssl ec -pubout` writes).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/expected.h"

namespace brindle::offers {

inline constexpr size_t kP256PointSize = 65;
using P256PublicKey = std::array<uint8_t, kP256PointSize>;

// Hex (130 digits starting "04") or PEM. Whether the point lies on the
// curve is checked when a signature is verified.
Expected<P256PublicKey> parse_public_key(std::string_view text);
std::string public_key_hex(const P256PublicKey& key);
std::string public_key_pem(const P256PublicKey& key);

}  // namespace brindle::offers
