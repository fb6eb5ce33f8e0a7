#include <openssl/evp.h>

#include <cstdlib>

#include "offers/sha256.h"

namespace brindle::offers {

struct Sha256::State {
    EVP_MD_CTX* context = nullptr;
};

// The library fails here only when memory runs out; there is no sensible
// digest to go on with, so the program stops rather than compare garbage.
static void require(int ok) {
    if (ok != 1) std::abort();
}

Sha256::Sha256() : state_(std::make_unique<State>()) {
    state_->context = EVP_MD_CTX_new();
    if (state_->context == nullptr) std::abort();
    require(EVP_DigestInit_ex(state_->context, EVP_sha256(), nullptr));
}

Sha256::~Sha256() { EVP_MD_CTX_free(state_->context); }

void Sha256::update(std::span<const uint8_t> bytes) {
    if (!bytes.empty()) require(EVP_DigestUpdate(state_->context, bytes.data(), bytes.size()));
}

Sha256Digest Sha256::finish() {
    Sha256Digest digest{};
    unsigned int size = 0;
    require(EVP_DigestFinal_ex(state_->context, digest.data(), &size));
    if (size != digest.size()) std::abort();
    return digest;
}

Sha256Digest sha256(std::span<const uint8_t> bytes) {
    Sha256 hash;
    hash.update(bytes);
    return hash.finish();
}

}  // namespace brindle::offers
