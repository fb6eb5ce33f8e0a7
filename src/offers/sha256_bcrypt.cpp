/*
 * Computes SHA-256 through BCrypt. The constructor opens the provider, sizes and allocates the
 * hash object, and creates the hash. update feeds data in, and finish reads the digest once. Each
 * BCrypt status passes through State::fails, so after the first error no further call reaches
 * BCrypt and finish returns that error.
 */
#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "offers/sha256.h"
#include "platform/win32/win32_bcrypt.h"

namespace brindle::offers {

struct Sha256::State {
    const Win32Bcrypt* bcrypt = nullptr;
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    // Memory in which BCrypt keeps the hash state; it must outlive the hash handle, which the
    // destructor destroys before State and this buffer go away.
    std::vector<UCHAR> object;
    // The first failure; the hash does nothing more once there is one.
    std::optional<Error> failure;

    // Returns whether status is a failure and records only the first one, formatted as 0x followed
    // by eight hex digits, which with the terminator fits in the 16-byte buffer.
    bool fails(NTSTATUS status) {
        if (BCRYPT_SUCCESS(status)) return false;
        if (!failure) {
            char text[16];
            std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(status));
            failure = make_error(std::string("SHA-256: the system's cryptography failed (status ") + text + ")");
        }
        return true;
    }
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
    State& s = *state_;
    auto bcrypt = win32_bcrypt();
    // If BCrypt itself cannot be loaded, bcrypt stays null and no handle is opened, so update,
    // finish and the destructor make no BCrypt call.
    if (!bcrypt) {
        s.failure = bcrypt.error();
        return;
    }
    s.bcrypt = *bcrypt;
    if (s.fails(s.bcrypt->BCryptOpenAlgorithmProvider(&s.algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0))) return;
    DWORD object_size = 0;
    ULONG written = 0;
    if (s.fails(s.bcrypt->BCryptGetProperty(s.algorithm, BCRYPT_OBJECT_LENGTH, reinterpret_cast<PUCHAR>(&object_size),
                                            sizeof(object_size), &written, 0))) {
        return;
    }
    s.object.resize(object_size);
    s.fails(s.bcrypt->BCryptCreateHash(s.algorithm, &s.hash, s.object.data(), object_size, nullptr, 0, 0));
}

Sha256::~Sha256() {
    if (state_->hash != nullptr) state_->bcrypt->BCryptDestroyHash(state_->hash);
    if (state_->algorithm != nullptr) state_->bcrypt->BCryptCloseAlgorithmProvider(state_->algorithm, 0);
}

void Sha256::update(std::span<const uint8_t> bytes) {
    State& s = *state_;
    // BCryptHashData takes at most 4 GiB per call.
    while (!bytes.empty() && !s.failure) {
        // Parts of 1 GiB stay well under the per-call limit; a 3 GiB span goes in as three calls.
        const size_t part = std::min<size_t>(bytes.size(), 1u << 30);
        s.fails(s.bcrypt->BCryptHashData(s.hash, const_cast<PUCHAR>(bytes.data()), static_cast<ULONG>(part), 0));
        bytes = bytes.subspan(part);
    }
}

Expected<Sha256Digest> Sha256::finish() {
    State& s = *state_;
    Sha256Digest digest{};
    if (!s.failure) s.fails(s.bcrypt->BCryptFinishHash(s.hash, digest.data(), static_cast<ULONG>(digest.size()), 0));
    if (s.failure) return *s.failure;
    return digest;
}

Expected<Sha256Digest> sha256(std::span<const uint8_t> bytes) {
    Sha256 hash;
    hash.update(bytes);
    return hash.finish();
}

}  // namespace brindle::offers
