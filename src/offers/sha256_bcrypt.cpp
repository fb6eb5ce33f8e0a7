#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "offers/sha256.h"

namespace brindle::offers {

struct Sha256::State {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    std::vector<UCHAR> object;
};

// BCrypt fails here only when the provider is missing or memory runs out;
// there is no sensible digest to go on with, so the program stops rather
// than compare garbage.
static void require(NTSTATUS status) {
    if (!BCRYPT_SUCCESS(status)) std::abort();
}

Sha256::Sha256() : state_(std::make_unique<State>()) {
    require(BCryptOpenAlgorithmProvider(&state_->algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0));
    DWORD object_size = 0;
    ULONG written = 0;
    require(BCryptGetProperty(state_->algorithm, BCRYPT_OBJECT_LENGTH, reinterpret_cast<PUCHAR>(&object_size),
                              sizeof(object_size), &written, 0));
    state_->object.resize(object_size);
    require(BCryptCreateHash(state_->algorithm, &state_->hash, state_->object.data(), object_size, nullptr, 0, 0));
}

Sha256::~Sha256() {
    if (state_->hash != nullptr) BCryptDestroyHash(state_->hash);
    if (state_->algorithm != nullptr) BCryptCloseAlgorithmProvider(state_->algorithm, 0);
}

void Sha256::update(std::span<const uint8_t> bytes) {
    // BCryptHashData takes at most 4 GiB per call.
    while (!bytes.empty()) {
        const size_t part = std::min<size_t>(bytes.size(), 1u << 30);
        require(BCryptHashData(state_->hash, const_cast<PUCHAR>(bytes.data()), static_cast<ULONG>(part), 0));
        bytes = bytes.subspan(part);
    }
}

Sha256Digest Sha256::finish() {
    Sha256Digest digest{};
    require(BCryptFinishHash(state_->hash, digest.data(), static_cast<ULONG>(digest.size()), 0));
    return digest;
}

Sha256Digest sha256(std::span<const uint8_t> bytes) {
    Sha256 hash;
    hash.update(bytes);
    return hash.finish();
}

}  // namespace brindle::offers
