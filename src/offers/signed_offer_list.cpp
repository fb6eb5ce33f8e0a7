/*
 * Reads and writes the signed JSON envelope around an offer list. open_signed_offer_list checks
 * the size, the JSON shape, the format and the algorithm, then decodes the hex signature and the
 * base64 list. It verifies the signature over the exact list bytes and only then parses the list,
 * rejecting it if it has expired. write_signed_offer_list emits the same four members, so the
 * reader accepts its output.
 */
#include "offers/signed_offer_list.h"

#include <nlohmann/json.hpp>

#include "offers/base64.h"
#include "offers/hex_text.h"
#include "offers/signature_verifier.h"

namespace brindle::offers {

namespace {

using nlohmann::json;

// Member names and fixed values, in one place for the reader and the writer.
constexpr const char* kFormat = "format";
constexpr const char* kAlgorithm = "algorithm";
constexpr const char* kList = "list";
constexpr const char* kSignature = "signature";
constexpr int kEnvelopeFormat = 1;
constexpr const char* kAlgorithmName = "ECDSA-P256-SHA256";

// Returns the named member's text, or an error naming the member when it is absent or holds any
// other JSON type.
Expected<std::string> text_member(const json& root, const char* name) {
    const auto it = root.find(name);
    if (it == root.end() || !it->is_string())
        return make_error(std::string("signed offer list: \"") + name + "\" is missing or not a text");
    return it->get<std::string>();
}

}  // namespace

Expected<OfferList> open_signed_offer_list(std::span<const uint8_t> document, const P256PublicKey& key, int64_t now) {
    if (document.size() > kMaxSignedListBytes) return make_error("signed offer list: larger than 2 MiB");
    // With exceptions off, malformed input yields a discarded value instead of throwing.
    const json root = json::parse(document.begin(), document.end(), nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded() || !root.is_object()) return make_error("signed offer list: not a JSON object");
    const auto format = root.find(kFormat);
    // Must be an integer equal to 1; a float such as 1.0 is refused.
    if (format == root.end() || !format->is_number_integer() || format->get<int64_t>() != kEnvelopeFormat)
        return make_error("signed offer list: unknown format (expected 1)");
    BRINDLE_TRY(auto algorithm, text_member(root, kAlgorithm));
    if (algorithm != kAlgorithmName) return make_error("signed offer list: unknown algorithm \"" + algorithm + "\"");
    BRINDLE_TRY(auto list_text, text_member(root, kList));
    BRINDLE_TRY(auto signature_text, text_member(root, kSignature));
    // The length is checked before decoding, at two hex digits per signature byte.
    if (signature_text.size() != 2 * kP256SignatureSize)
        return make_error("signed offer list: the signature is not 128 hexadecimal digits");
    BRINDLE_TRY(auto signature, decode_hex(signature_text, "signed offer list: signature"));
    BRINDLE_TRY(auto list_bytes, decode_base64(list_text));
    // Nothing of the list is looked at before its signature holds.
    BRINDLE_CHECK(verify_p256_sha256(key, list_bytes, signature));
    BRINDLE_TRY(auto list, read_offer_list(list_bytes));
    // An expiry equal to now already counts as expired.
    if (list.expires <= now) return make_error("offer list: expired");
    return list;
}

std::string write_signed_offer_list(std::span<const uint8_t> list_bytes, std::span<const uint8_t> signature) {
    const json root{{kFormat, kEnvelopeFormat},
                    {kAlgorithm, kAlgorithmName},
                    {kList, encode_base64(list_bytes)},
                    {kSignature, encode_hex(signature)}};
    // Uses two-space indentation and a final newline; the reader ignores whitespace, so this only
    // affects how the text looks.
    return root.dump(2) + "\n";
}

}  // namespace brindle::offers
