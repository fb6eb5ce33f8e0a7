#pragma once
// The signer's private key: a PEM file as `openssl ecparam -name prime256v1
// -genkey` or `openssl genpkey -algorithm EC -pkeyopt
// ec_paramgen_curve:P-256` writes it (SEC 1 or PKCS #8, unencrypted).

#include <string_view>

#include "base/expected.h"
#include "offers/p256_signer.h"

namespace brindle::offer_sign {

Expected<offers::P256KeyPair> read_private_key_pem(std::string_view pem);

}  // namespace brindle::offer_sign
