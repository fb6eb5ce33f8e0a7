/*
 * Generates P-256 key pairs and signs with them through OpenSSL's EVP interface. make_key rebuilds
 * an EVP_PKEY from the stored point and scalar through an OSSL_PARAM list. Signing yields a DER
 * signature, which is parsed and rewritten as the 64-byte r || s. OpenSSL objects are held by
 * unique_ptr with the small deleters below, so early returns release them.
 */
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

#include <memory>

#include "offers/p256_signer.h"

namespace brindle::offers {

namespace {

struct KeyFree { void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); } };
struct KeyContextFree { void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); } };
struct ContextFree { void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); } };
struct SigFree { void operator()(ECDSA_SIG* sig) const { ECDSA_SIG_free(sig); } };
// BN_clear_free wipes the number before freeing it, which matters because the private scalar
// passes through a BIGNUM.
struct BnFree { void operator()(BIGNUM* n) const { BN_clear_free(n); } };
struct BuildFree { void operator()(OSSL_PARAM_BLD* b) const { OSSL_PARAM_BLD_free(b); } };
struct ParamFree { void operator()(OSSL_PARAM* p) const { OSSL_PARAM_free(p); } };

Expected<std::unique_ptr<EVP_PKEY, KeyFree>> make_key(const P256KeyPair& pair) {
    std::unique_ptr<BIGNUM, BnFree> d(BN_bin2bn(pair.private_key.data(), 32, nullptr));
    std::unique_ptr<OSSL_PARAM_BLD, BuildFree> build(OSSL_PARAM_BLD_new());
    // The group name, the 65-byte point and the scalar together describe a full key pair; a null
    // allocation or any failed push ends the build here.
    if (!d || !build ||
        OSSL_PARAM_BLD_push_utf8_string(build.get(), OSSL_PKEY_PARAM_GROUP_NAME, "prime256v1", 0) != 1 ||
        OSSL_PARAM_BLD_push_octet_string(build.get(), OSSL_PKEY_PARAM_PUB_KEY, pair.public_key.data(),
                                         pair.public_key.size()) != 1 ||
        OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_PRIV_KEY, d.get()) != 1)
        return make_error("signing key: cannot be built");
    std::unique_ptr<OSSL_PARAM, ParamFree> params(OSSL_PARAM_BLD_to_param(build.get()));
    std::unique_ptr<EVP_PKEY_CTX, KeyContextFree> context(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
    EVP_PKEY* key = nullptr;
    if (!params || !context || EVP_PKEY_fromdata_init(context.get()) != 1 ||
        EVP_PKEY_fromdata(context.get(), &key, EVP_PKEY_KEYPAIR, params.get()) != 1)
        return make_error("signing key: not a P-256 key pair");
    return std::unique_ptr<EVP_PKEY, KeyFree>(key);
}

}  // namespace

Expected<P256KeyPair> generate_p256_key_pair() {
    std::unique_ptr<EVP_PKEY, KeyFree> key(EVP_EC_gen("prime256v1"));
    if (!key) return make_error("signing key: cannot be generated");
    P256KeyPair pair;
    size_t size = 0;
    // Any length other than 65 bytes is refused, so only the uncompressed point fits P256KeyPair.
    if (EVP_PKEY_get_octet_string_param(key.get(), OSSL_PKEY_PARAM_PUB_KEY, pair.public_key.data(),
                                        pair.public_key.size(), &size) != 1 ||
        size != pair.public_key.size())
        return make_error("signing key: the public point cannot be read");
    BIGNUM* d = nullptr;
    if (EVP_PKEY_get_bn_param(key.get(), OSSL_PKEY_PARAM_PRIV_KEY, &d) != 1) return make_error("signing key: no scalar");
    // EVP_PKEY_get_bn_param allocates the number, so it is owned here and cleared on every return
    // that follows.
    std::unique_ptr<BIGNUM, BnFree> owned(d);
    // BN_bn2binpad writes the scalar big-endian with leading zeros, so a 31-byte scalar is stored
    // as 0x00 followed by its bytes; it returns -1 if the number needs more than 32 bytes.
    if (BN_bn2binpad(d, pair.private_key.data(), 32) != 32) return make_error("signing key: scalar too large");
    return pair;
}

Expected<std::vector<uint8_t>> sign_p256_sha256(const P256KeyPair& pair, std::span<const uint8_t> message) {
    BRINDLE_TRY(auto key, make_key(pair));
    std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    size_t size = 0;
    // The first EVP_DigestSign call, with a null buffer, only reports the largest possible DER
    // size; the second call signs and sets size to the actual length, which can be smaller.
    if (!context || EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1 ||
        EVP_DigestSign(context.get(), nullptr, &size, message.data(), message.size()) != 1)
        return make_error("signing: cannot set up");
    std::vector<uint8_t> der(size);
    if (EVP_DigestSign(context.get(), der.data(), &size, message.data(), message.size()) != 1)
        return make_error("signing: failed");
    const unsigned char* in = der.data();
    // Parsing uses the actual signature length rather than the buffer's, and yields r and s as
    // separate numbers.
    std::unique_ptr<ECDSA_SIG, SigFree> sig(d2i_ECDSA_SIG(nullptr, &in, static_cast<long>(size)));
    if (!sig) return make_error("signing: unreadable signature");
    std::vector<uint8_t> out(64);
    // Each half is left-padded to 32 bytes, so a short r still lands in bytes 0 to 31 and s in
    // bytes 32 to 63.
    if (BN_bn2binpad(ECDSA_SIG_get0_r(sig.get()), out.data(), 32) != 32 ||
        BN_bn2binpad(ECDSA_SIG_get0_s(sig.get()), out.data() + 32, 32) != 32)
        return make_error("signing: signature too large");
    return out;
}

}  // namespace brindle::offers
