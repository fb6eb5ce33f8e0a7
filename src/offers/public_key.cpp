/*
 * Converts the offer service's key between text and P256PublicKey. Hex text decodes straight to
 * the point. PEM text is base64-decoded and must be the fixed 26-byte SubjectPublicKeyInfo prefix
 * followed by the 65-byte point. public_key_pem writes that same layout back out.
 */
#include "offers/public_key.h"

#include <algorithm>
#include <vector>

#include "offers/base64.h"
#include "offers/hex_text.h"

namespace brindle::offers {

namespace {

// DER of SubjectPublicKeyInfo up to the point: SEQUENCE { SEQUENCE {
// id-ecPublicKey, prime256v1 }, BIT STRING (66 bytes, no unused bits) }.
// A P-256 key with an uncompressed point always has exactly this prefix.
constexpr uint8_t kSpkiPrefix[] = {0x30, 0x59, 0x30, 0x13, 0x06, 0x07, 0x2a, 0x86, 0x48, 0xce, 0x3d, 0x02, 0x01,
                                   0x06, 0x08, 0x2a, 0x86, 0x48, 0xce, 0x3d, 0x03, 0x01, 0x07, 0x03, 0x42, 0x00};
constexpr std::string_view kPemBegin = "-----BEGIN PUBLIC KEY-----";
constexpr std::string_view kPemEnd = "-----END PUBLIC KEY-----";

Expected<P256PublicKey> from_point(const std::vector<uint8_t>& point) {
    if (point.size() != kP256PointSize || point[0] != 0x04)
        return make_error("public key: not an uncompressed P-256 point (65 bytes starting with 04)");
    P256PublicKey key{};
    std::copy(point.begin(), point.end(), key.begin());
    return key;
}

Expected<P256PublicKey> parse_pem(std::string_view text) {
    const size_t begin = text.find(kPemBegin);
    const size_t end = text.find(kPemEnd);
    // Both markers must be present, and the end marker must come after the begin marker; the text
    // between them is taken as the base64 body.
    if (begin == std::string_view::npos || end == std::string_view::npos || end < begin)
        return make_error("public key: PEM text without a PUBLIC KEY block");
    std::string body;
    for (char c : text.substr(begin + kPemBegin.size(), end - begin - kPemBegin.size()))
        if (c != '\r' && c != '\n' && c != ' ' && c != '\t') body += c;
    BRINDLE_TRY(auto der, decode_base64(body));
    // The DER must be exactly 91 bytes, 26 of prefix and 65 of point, with the prefix matching
    // byte for byte.
    if (der.size() != sizeof(kSpkiPrefix) + kP256PointSize ||
        !std::equal(std::begin(kSpkiPrefix), std::end(kSpkiPrefix), der.begin()))
        return make_error("public key: the PEM block is not an ECDSA P-256 public key");
    return from_point(std::vector<uint8_t>(der.begin() + sizeof(kSpkiPrefix), der.end()));
}

}  // namespace

Expected<P256PublicKey> parse_public_key(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
    // Only a leading "-----" selects PEM; all other text goes to the hex decoder.
    if (text.starts_with("-----")) return parse_pem(text);
    BRINDLE_TRY(auto point, decode_hex(text, "public key"));
    return from_point(point);
}

std::string public_key_hex(const P256PublicKey& key) { return encode_hex(key); }

std::string public_key_pem(const P256PublicKey& key) {
    std::vector<uint8_t> der(std::begin(kSpkiPrefix), std::end(kSpkiPrefix));
    der.insert(der.end(), key.begin(), key.end());
    const std::string body = encode_base64(der);
    std::string pem = std::string(kPemBegin) + "\n";
    // Base64 lines are cut at 64 characters: the 91 DER bytes give 124 characters, written as one
    // line of 64 and one of 60.
    for (size_t i = 0; i < body.size(); i += 64) pem += body.substr(i, 64) + "\n";
    return pem + std::string(kPemEnd) + "\n";
}

}  // namespace brindle::offers
