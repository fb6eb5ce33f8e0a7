#pragma once
// SHA-256 over the system's cryptography (OpenSSL's libcrypto on Linux,
// BCrypt on Windows): the digest the offer list gives for each installer
// and the hash behind the list's signature.

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "base/expected.h"

namespace brindle::offers {

inline constexpr size_t kSha256Size = 32;
using Sha256Digest = std::array<uint8_t, kSha256Size>;

// A failure of the system's cryptography (its library cannot be loaded,
// memory runs out) is kept and given by finish(): no digest is made up.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(std::span<const uint8_t> bytes);
    // Ends this hash; the object may not be used afterwards.
    Expected<Sha256Digest> finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

Expected<Sha256Digest> sha256(std::span<const uint8_t> bytes);

}  // namespace brindle::offers
