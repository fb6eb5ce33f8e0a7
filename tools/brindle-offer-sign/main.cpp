// brindle-offer-sign: writes the signed offer list an offer service sends
// from a JSON description and the service's private key.
//
//   brindle-offer-sign --key service-key.pem --in offers.json --out list.json [--valid-days N]
//   brindle-offer-sign --key service-key.pem --public-key
//
// The second form prints the public key as hex, for the build setting
// BRINDLE_OFFER_PUBLIC_KEY, and as PEM.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "offer_description.h"
#include "offers/offer_list.h"
#include "offers/p256_signer.h"
#include "offers/signed_offer_list.h"
#include "private_key_pem.h"

namespace {

using namespace brindle;

constexpr const char* kUsage =
    "usage: brindle-offer-sign --key KEY.pem --in DESCRIPTION.json --out LIST.json [--valid-days N]\n"
    "       brindle-offer-sign --key KEY.pem --public-key\n";

// Reads the whole file as bytes into `text`; false when the file cannot be opened.
bool read_text(const std::filesystem::path& path, std::string& text) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::ostringstream buffer;
    buffer << file.rdbuf();
    text = buffer.str();
    return static_cast<bool>(file) || file.eof();
}

// Prints the message and yields exit code 1, so callers can write `return fail(...)`.
int fail(const std::string& message) {
    std::cerr << "brindle-offer-sign: " << message << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string key_path, in_path, out_path;
    bool print_public = false;
    int64_t valid_days = 7;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option with no argument after it does not match its branch and falls through to the
        // usage message with exit code 2.
        const bool has_value = i + 1 < argc;
        if (arg == "--key" && has_value) {
            key_path = argv[++i];
        } else if (arg == "--in" && has_value) {
            in_path = argv[++i];
        } else if (arg == "--out" && has_value) {
            out_path = argv[++i];
        } else if (arg == "--valid-days" && has_value) {
            try {
                // std::stoll throws on text that is not a number or is out of range, and the catch
                // turns that into 0, which the range check below refuses. Text such as "12abc" is
                // read as 12.
                valid_days = std::stoll(argv[++i]);
            } catch (...) {
                valid_days = 0;
            }
            // The comma expression prints the message and then returns exit code 2.
            if (valid_days < 1 || valid_days > 3650) return std::cerr << "--valid-days: 1 to 3650\n", 2;
        } else if (arg == "--public-key") {
            print_public = true;
        } else {
            std::cerr << kUsage;
            return 2;
        }
    }
    // --key is always required. --in and --out are required only when no public key is to be
    // printed; with --public-key they are ignored.
    if (key_path.empty() || (!print_public && (in_path.empty() || out_path.empty()))) {
        std::cerr << kUsage;
        return 2;
    }

    std::string pem;
    if (!read_text(key_path, pem)) return fail("cannot read " + key_path);
    auto key = offer_sign::read_private_key_pem(pem);
    if (!key) return fail(key_path + ": " + key.error().message);
    // Public-key mode returns before any description is read.
    if (print_public) {
        std::cout << "BRINDLE_OFFER_PUBLIC_KEY=" << offers::public_key_hex(key->public_key) << "\n\n"
                  << offers::public_key_pem(key->public_key);
        return 0;
    }

    std::string description;
    if (!read_text(in_path, description)) return fail("cannot read " + in_path);
    // Current Unix time in seconds. The default expiry is now + days * 86400, so 7 days gives now
    // + 604800.
    const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    // The description's own folder is passed so that installer_file names resolve relative to it
    // rather than to the working directory.
    auto list = offer_sign::read_offer_description(
        description, std::filesystem::path(in_path).parent_path(), now + valid_days * 24 * 3600);
    if (!list) return fail(in_path + ": " + list.error().message);
    const std::string list_text = offers::write_offer_list(*list);
    // These exact serialised bytes are both signed and embedded in the document, so the signature
    // covers what is written.
    const std::vector<uint8_t> list_bytes(list_text.begin(), list_text.end());
    auto signature = offers::sign_p256_sha256(*key, list_bytes);
    if (!signature) return fail(signature.error().message);
    const std::string document = offers::write_signed_offer_list(list_bytes, *signature);
    // The check the SDK makes, so that a wrong key pair never goes out.
    auto check = offers::open_signed_offer_list(std::vector<uint8_t>(document.begin(), document.end()),
                                                key->public_key, now);
    // The check uses the same `now`, so a list that is already expired is refused here too and
    // nothing is written.
    if (!check) return fail("the written list does not verify: " + check.error().message);

    std::ofstream out(out_path, std::ios::binary | std::ios::trunc);
    out << document;
    out.close();
    // Checked after close, so a failed open, a failed write and a failed flush all end in this
    // error.
    if (!out) return fail("cannot write " + out_path);
    size_t boxes = 0;
    // Check boxes are counted as offers in the summary.
    for (const auto& slide : list->slides) boxes += slide.check_boxes.size();
    std::cout << out_path << ": " << list->slides.size() << " slide(s), " << boxes << " offer(s), expires at "
              << list->expires << " (Unix time)\n";
    return 0;
}
