/*
 * Loads an unencrypted PEM private key through OpenSSL and accepts it only as an EC key on
 * prime256v1. It copies out the uncompressed public point (leading byte 0x04) and the scalar as 32
 * big-endian bytes. The unique_ptr deleters free each OpenSSL object on every return path, the
 * scalar with BN_clear_free so it is also wiped.
 */
#include "private_key_pem.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstring>
#include <memory>

namespace brindle::offer_sign {

namespace {

struct BioFree { void operator()(BIO* bio) const { BIO_free(bio); } };
struct KeyFree { void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); } };
struct BnFree { void operator()(BIGNUM* n) const { BN_clear_free(n); } };

}  // namespace

Expected<offers::P256KeyPair> read_private_key_pem(std::string_view pem) {
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (!bio) return make_error("private key: out of memory");
    // No password callback or passphrase is given, so an encrypted key fails here.
    std::unique_ptr<EVP_PKEY, KeyFree> key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
    if (!key) return make_error("private key: not an unencrypted PEM private key");
    // The buffer is zero-filled so strcmp below always sees a terminated string.
    char group[64] = {};
    size_t group_size = 0;
    // The checks short-circuit: the group name is only read once the key is known to be EC.
    if (EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_EC ||
        EVP_PKEY_get_utf8_string_param(key.get(), OSSL_PKEY_PARAM_GROUP_NAME, group, sizeof(group), &group_size) != 1 ||
        std::strcmp(group, "prime256v1") != 0)
        return make_error("private key: not an ECDSA key on the P-256 curve");
    offers::P256KeyPair pair;
    size_t size = 0;
    // The point as stored may be compressed; ask for the uncompressed form.
    EVP_PKEY_set_utf8_string_param(key.get(), OSSL_PKEY_PARAM_EC_POINT_CONVERSION_FORMAT, "uncompressed");
    if (EVP_PKEY_get_octet_string_param(key.get(), OSSL_PKEY_PARAM_PUB_KEY, pair.public_key.data(),
                                        pair.public_key.size(), &size) != 1 ||
        size != pair.public_key.size() || pair.public_key[0] != 0x04)
        return make_error("private key: the public point cannot be read");
    BIGNUM* d = nullptr;
    if (EVP_PKEY_get_bn_param(key.get(), OSSL_PKEY_PARAM_PRIV_KEY, &d) != 1) return make_error("private key: no scalar");
    std::unique_ptr<BIGNUM, BnFree> owned(d);
    // BN_bn2binpad left-pads with zeros to exactly 32 bytes and returns -1 when the scalar needs
    // more.
    if (BN_bn2binpad(d, pair.private_key.data(), 32) != 32) return make_error("private key: scalar too large");
    return pair;
}

}  // namespace brindle::offer_sign
