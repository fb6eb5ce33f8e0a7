/*
 * Computes SHA-256 through an OpenSSL EVP digest context that the constructor creates and
 * initialises. Calls in update and finish pass through State::require, which turns any return
 * other than 1 into a lasting failure flag.
 */
#include <openssl/evp.h>

#include "offers/sha256.h"

namespace brindle::offers {

struct Sha256::State {
    EVP_MD_CTX* context = nullptr;
    // Set by the first failure (the library fails only when memory runs
    // out); the hash does nothing more once it is.
    bool failed = false;

    void require(int ok) {
        if (ok != 1) failed = true;
    }
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
    state_->context = EVP_MD_CTX_new();
    if (state_->context == nullptr) {
        state_->failed = true;
        return;
    }
    state_->require(EVP_DigestInit_ex(state_->context, EVP_sha256(), nullptr));
}

Sha256::~Sha256() { EVP_MD_CTX_free(state_->context); }

void Sha256::update(std::span<const uint8_t> bytes) {
    // Empty input is skipped, and after a failure the context is no longer touched.
    if (bytes.empty() || state_->failed) return;
    state_->require(EVP_DigestUpdate(state_->context, bytes.data(), bytes.size()));
}

Expected<Sha256Digest> Sha256::finish() {
    Sha256Digest digest{};
    unsigned int size = 0;
    if (!state_->failed) state_->require(EVP_DigestFinal_ex(state_->context, digest.data(), &size));
    // A digest length other than 32 is also reported as a failure rather than returned as a
    // digest.
    if (state_->failed || size != digest.size()) return make_error("SHA-256: the system's cryptography failed");
    return digest;
}

Expected<Sha256Digest> sha256(std::span<const uint8_t> bytes) {
    Sha256 hash;
    hash.update(bytes);
    return hash.finish();
}

}  // namespace brindle::offers
