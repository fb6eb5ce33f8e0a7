/*
 * Generates P-256 key pairs and signs with them through BCrypt, which is reached via win32_bcrypt.
 * Keys move between BCrypt and P256KeyPair as a BCRYPT_ECCPRIVATE_BLOB: a header followed by X, Y
 * and the scalar, 32 bytes each. The key handle is destroyed before the export or signing result
 * is checked. The private blob is wiped with SecureZeroMemory once its bytes have been copied out
 * or imported.
 */
#include <windows.h>
#include <bcrypt.h>

#include <cstring>

#include "offers/p256_signer.h"
#include "offers/sha256.h"
#include "platform/win32/win32_bcrypt.h"

namespace brindle::offers {

namespace {

// Opens the ECDSA P-256 provider for the length of one call and closes it on scope exit, but only
// if the open succeeded; callers must test ok() before using get().
class Provider {
public:
    explicit Provider(const Win32Bcrypt& bcrypt) : bcrypt_(bcrypt) {
        ok_ = BCRYPT_SUCCESS(bcrypt_.BCryptOpenAlgorithmProvider(&handle_, BCRYPT_ECDSA_P256_ALGORITHM, nullptr, 0));
    }
    ~Provider() { if (ok_) bcrypt_.BCryptCloseAlgorithmProvider(handle_, 0); }
    Provider(const Provider&) = delete;
    Provider& operator=(const Provider&) = delete;
    bool ok() const { return ok_; }
    BCRYPT_ALG_HANDLE get() const { return handle_; }

private:
    const Win32Bcrypt& bcrypt_;
    BCRYPT_ALG_HANDLE handle_ = nullptr;
    bool ok_ = false;
};

}  // namespace

Expected<P256KeyPair> generate_p256_key_pair() {
    BRINDLE_TRY(const Win32Bcrypt* bcrypt, win32_bcrypt());
    Provider provider(*bcrypt);
    if (!provider.ok()) return make_error("signing key: the system offers no ECDSA P-256");
    BCRYPT_KEY_HANDLE key = nullptr;
    // The length 256 selects the curve size. A generated pair cannot be exported or used until it
    // is finalized, so a failed finalize destroys the key and stops here.
    if (!BCRYPT_SUCCESS(bcrypt->BCryptGenerateKeyPair(provider.get(), &key, 256, 0)))
        return make_error("signing key: cannot be generated");
    if (!BCRYPT_SUCCESS(bcrypt->BCryptFinalizeKeyPair(key, 0))) {
        bcrypt->BCryptDestroyKey(key);
        return make_error("signing key: cannot be generated");
    }
    // BCRYPT_ECCPRIVATE_BLOB: the header, X, Y and the scalar d.
    UCHAR blob[sizeof(BCRYPT_ECCKEY_BLOB) + 96] = {};
    ULONG size = 0;
    const NTSTATUS exported =
        bcrypt->BCryptExportKey(key, nullptr, BCRYPT_ECCPRIVATE_BLOB, blob, sizeof(blob), &size, 0);
    bcrypt->BCryptDestroyKey(key);
    // The export must fill the header plus all 96 bytes; any other size means X, Y and d are not
    // at the offsets copied below.
    if (!BCRYPT_SUCCESS(exported) || size != sizeof(blob)) return make_error("signing key: cannot be exported");
    P256KeyPair pair;
    // The blob stores X and Y without a prefix, so the 0x04 byte that marks the uncompressed form
    // of P256PublicKey is added here.
    pair.public_key[0] = 0x04;
    std::memcpy(pair.public_key.data() + 1, blob + sizeof(BCRYPT_ECCKEY_BLOB), 64);
    std::memcpy(pair.private_key.data(), blob + sizeof(BCRYPT_ECCKEY_BLOB) + 64, 32);
    SecureZeroMemory(blob, sizeof(blob));
    return pair;
}

Expected<std::vector<uint8_t>> sign_p256_sha256(const P256KeyPair& pair, std::span<const uint8_t> message) {
    BRINDLE_TRY(const Win32Bcrypt* bcrypt, win32_bcrypt());
    // BCryptSignHash signs a digest rather than a message, so the SHA-256 of the message is taken
    // first.
    BRINDLE_TRY(Sha256Digest digest, sha256(message));
    Provider provider(*bcrypt);
    if (!provider.ok()) return make_error("signing: the system offers no ECDSA P-256");
    UCHAR blob[sizeof(BCRYPT_ECCKEY_BLOB) + 96] = {};
    // The header gives the magic for a P-256 private key and a length of 32 bytes for each of X, Y
    // and d, matching the 96 bytes copied in after it.
    BCRYPT_ECCKEY_BLOB header{BCRYPT_ECDSA_PRIVATE_P256_MAGIC, 32};
    std::memcpy(blob, &header, sizeof(header));
    std::memcpy(blob + sizeof(header), pair.public_key.data() + 1, 64);
    std::memcpy(blob + sizeof(header) + 64, pair.private_key.data(), 32);
    BCRYPT_KEY_HANDLE key = nullptr;
    const NTSTATUS imported =
        bcrypt->BCryptImportKeyPair(provider.get(), nullptr, BCRYPT_ECCPRIVATE_BLOB, &key, blob, sizeof(blob), 0);
    SecureZeroMemory(blob, sizeof(blob));
    if (!BCRYPT_SUCCESS(imported)) return make_error("signing key: not a P-256 key pair");
    std::vector<uint8_t> out(64);
    ULONG size = 0;
    // Without padding info, ECDSA in BCrypt writes r and s, each 32 bytes, which is the 64-byte
    // form that the verifier takes.
    const NTSTATUS signed_ok = bcrypt->BCryptSignHash(key, nullptr, digest.data(), static_cast<ULONG>(digest.size()),
                                                      out.data(), static_cast<ULONG>(out.size()), &size, 0);
    bcrypt->BCryptDestroyKey(key);
    if (!BCRYPT_SUCCESS(signed_ok) || size != out.size()) return make_error("signing: failed");
    return out;
}

}  // namespace brindle::offers
