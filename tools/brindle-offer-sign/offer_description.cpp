/*
 * Expands the description's shortcuts, then hands the result to the SDK's list reader. The JSON is
 * parsed without exceptions, and missing "format" and "expires" fields get defaults. Each check
 * box's "installer_file" is replaced by the hex SHA-256 of that file. The edited JSON is
 * serialised again and read by offers::read_offer_list, so every check on the remaining fields is
 * that reader's.
 */
#include "offer_description.h"

#include <fstream>
#include <iterator>
#include <vector>

#include <nlohmann/json.hpp>

#include "offers/hex_text.h"
#include "offers/sha256.h"

namespace brindle::offer_sign {

using nlohmann::json;

namespace {

// The digest of an installer the author names beside the description.
Expected<offers::Sha256Digest> digest_of_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return make_error(path.string() + " cannot be read");
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Only bad() means a read error; reaching the end of the file is the normal stop.
    if (in.bad()) return make_error(path.string() + " cannot be read");
    return offers::sha256(bytes);
}

}  // namespace

Expected<offers::OfferList> read_offer_description(std::string_view text, const std::filesystem::path& folder,
                                                   int64_t default_expires) {
    // With exceptions off, malformed text yields a discarded value instead of throwing.
    json root = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded() || !root.is_object()) return make_error("description: not a JSON object");
    if (!root.contains("format")) root["format"] = offers::offer_list_limits::kFormat;
    if (!root.contains("expires")) root["expires"] = default_expires;
    if (root.contains("slides") && root["slides"].is_array()) {
        for (auto& slide : root["slides"]) {
            // Slides or boxes of the wrong shape are skipped here and left for read_offer_list to
            // judge.
            if (!slide.is_object() || !slide.contains("check_boxes") || !slide["check_boxes"].is_array()) continue;
            for (auto& box : slide["check_boxes"]) {
                if (!box.is_object() || !box.contains("installer_file")) continue;
                // Giving both fields is an error, so neither silently overrides the other.
                if (box.contains("sha256")) return make_error("description: a check box gives both sha256 and installer_file");
                if (!box["installer_file"].is_string()) return make_error("description: installer_file is not a text");
                const std::string name = box["installer_file"].get<std::string>();
                // The name is taken as UTF-8 and joined to the folder. Under path's operator/ an
                // absolute name replaces the folder.
                auto digest = digest_of_file(folder / std::filesystem::path(std::u8string(name.begin(), name.end())));
                if (!digest) return make_error("description: " + digest.error().message);
                box["sha256"] = offers::encode_hex(*digest);
                // The key is removed so the list reader sees only "sha256".
                box.erase("installer_file");
            }
        }
    }
    const std::string normalised = root.dump();
    return offers::read_offer_list(std::span(reinterpret_cast<const uint8_t*>(normalised.data()), normalised.size()));
}

}  // namespace brindle::offer_sign
