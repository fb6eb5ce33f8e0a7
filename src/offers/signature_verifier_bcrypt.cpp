/*
 * Verifies an ECDSA P-256 signature through BCrypt. It checks the signature length, hashes the
 * message, imports the point as a public-key blob, and passes the digest and r || s to
 * BCryptVerifySignature. Once opened, the provider and the key handle are released on every path.
 */
#include <windows.h>
#include <bcrypt.h>

#include <cstring>
#include <vector>

#include "offers/sha256.h"
#include "offers/signature_verifier.h"
#include "platform/win32/win32_bcrypt.h"

namespace brindle::offers {

Status verify_p256_sha256(const P256PublicKey& key, std::span<const uint8_t> message,
                          std::span<const uint8_t> signature) {
    // The length is tested before BCrypt is loaded or the message is hashed, so a signature of 63
    // or 65 bytes fails at once.
    if (signature.size() != kP256SignatureSize) return make_error("signature: not 64 bytes");
    BRINDLE_TRY(const Win32Bcrypt* bcrypt, win32_bcrypt());
    BRINDLE_TRY(Sha256Digest digest, sha256(message));
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (!BCRYPT_SUCCESS(bcrypt->BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_ECDSA_P256_ALGORITHM, nullptr, 0)))
        return make_error("signature: the system offers no ECDSA P-256");
    // BCRYPT_ECCPUBLIC_BLOB: the header, then X and Y without the 04 byte.
    std::vector<UCHAR> blob(sizeof(BCRYPT_ECCKEY_BLOB) + 64);
    BCRYPT_ECCKEY_BLOB header{BCRYPT_ECDSA_PUBLIC_P256_MAGIC, 32};
    std::memcpy(blob.data(), &header, sizeof(header));
    std::memcpy(blob.data() + sizeof(header), key.data() + 1, 64);
    BCRYPT_KEY_HANDLE handle = nullptr;
    // The import checks that the point lies on the curve.
    const NTSTATUS imported = bcrypt->BCryptImportKeyPair(algorithm, nullptr, BCRYPT_ECCPUBLIC_BLOB, &handle,
                                                          blob.data(), static_cast<ULONG>(blob.size()), 0);
    if (!BCRYPT_SUCCESS(imported)) {
        bcrypt->BCryptCloseAlgorithmProvider(algorithm, 0);
        return make_error("public key: not a point on the P-256 curve");
    }
    // A copy is made because BCryptVerifySignature takes a non-const pointer; the 64 bytes are
    // already r || s, BCrypt's own form.
    std::vector<UCHAR> sig(signature.begin(), signature.end());
    const NTSTATUS verified =
        bcrypt->BCryptVerifySignature(handle, nullptr, digest.data(), static_cast<ULONG>(digest.size()), sig.data(),
                                      static_cast<ULONG>(sig.size()), 0);
    bcrypt->BCryptDestroyKey(handle);
    bcrypt->BCryptCloseAlgorithmProvider(algorithm, 0);
    // Any failed status, not only a real mismatch, is reported as a mismatch.
    if (!BCRYPT_SUCCESS(verified)) return make_error("signature: does not match the offer service's public key");
    return {};
}

}  // namespace brindle::offers
