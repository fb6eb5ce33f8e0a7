/*
 * Verifies an ECDSA P-256 signature through OpenSSL. The 65-byte point is wrapped in the same
 * fixed prefix that public_key.cpp uses and is decoded with d2i_PUBKEY. The 64-byte r || s is
 * rebuilt as a DER ECDSA signature, and EVP_DigestVerify hashes the message with SHA-256 and
 * checks it.
 */
#include <openssl/bn.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <vector>

#include "offers/signature_verifier.h"

namespace brindle::offers {

namespace {

// SubjectPublicKeyInfo of a P-256 key up to its point (see public_key.cpp).
constexpr uint8_t kSpkiPrefix[] = {0x30, 0x59, 0x30, 0x13, 0x06, 0x07, 0x2a, 0x86, 0x48, 0xce, 0x3d, 0x02, 0x01,
                                   0x06, 0x08, 0x2a, 0x86, 0x48, 0xce, 0x3d, 0x03, 0x01, 0x07, 0x03, 0x42, 0x00};

struct KeyFree { void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); } };
struct SigFree { void operator()(ECDSA_SIG* sig) const { ECDSA_SIG_free(sig); } };
struct ContextFree { void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); } };

// r || s to the DER SEQUENCE that OpenSSL verifies.
Expected<std::vector<uint8_t>> to_der(std::span<const uint8_t> signature) {
    std::unique_ptr<ECDSA_SIG, SigFree> sig(ECDSA_SIG_new());
    BIGNUM* r = BN_bin2bn(signature.data(), 32, nullptr);
    BIGNUM* s = BN_bin2bn(signature.data() + 32, 32, nullptr);
    // ECDSA_SIG_set0 takes ownership of r and s only when it succeeds, so on this path they are
    // freed here; BN_free of a null number does nothing.
    if (!sig || r == nullptr || s == nullptr || ECDSA_SIG_set0(sig.get(), r, s) != 1) {
        BN_free(r);
        BN_free(s);
        return make_error("signature: out of memory");
    }
    // The first i2d call, with a null output, only measures the encoding; the second writes the
    // DER into der and advances out past it.
    const int size = i2d_ECDSA_SIG(sig.get(), nullptr);
    if (size <= 0) return make_error("signature: cannot be encoded");
    std::vector<uint8_t> der(static_cast<size_t>(size));
    unsigned char* out = der.data();
    i2d_ECDSA_SIG(sig.get(), &out);
    return der;
}

}  // namespace

Status verify_p256_sha256(const P256PublicKey& key, std::span<const uint8_t> message,
                          std::span<const uint8_t> signature) {
    if (signature.size() != kP256SignatureSize) return make_error("signature: not 64 bytes");
    // The 26 prefix bytes plus the 65 point bytes make the 91-byte SubjectPublicKeyInfo that
    // d2i_PUBKEY reads.
    std::vector<uint8_t> spki(std::begin(kSpkiPrefix), std::end(kSpkiPrefix));
    spki.insert(spki.end(), key.begin(), key.end());
    const unsigned char* in = spki.data();
    // Decoding checks that the point lies on the curve.
    std::unique_ptr<EVP_PKEY, KeyFree> pkey(d2i_PUBKEY(nullptr, &in, static_cast<long>(spki.size())));
    if (!pkey) return make_error("public key: not a point on the P-256 curve");
    BRINDLE_TRY(auto der, to_der(signature));
    std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, pkey.get()) != 1)
        return make_error("signature: cannot set up the verification");
    // EVP_DigestVerify returns 1 only on a match; a mismatch (0) and an error (negative) are both
    // reported as a mismatch.
    if (EVP_DigestVerify(context.get(), der.data(), der.size(), message.data(), message.size()) != 1)
        return make_error("signature: does not match the offer service's public key");
    return {};
}

}  // namespace brindle::offers
