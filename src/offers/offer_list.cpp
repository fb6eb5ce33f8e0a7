/*
 * Turns the offer service's JSON payload into an OfferList and back. read_offer_list walks the
 * tree from the root to the slides, then to their check boxes and document lists, through small
 * readers that share member(). It stops at the first problem and returns an error naming its path,
 * such as slides[2].check_boxes[0].sha256, so nothing partial is ever returned. Every text,
 * address, list and digest is checked against offer_list_limits as it is read. write_offer_list
 * emits every member with the same name constants, so its output reads back into an equal list.
 */
#include "offers/offer_list.h"

#include <nlohmann/json.hpp>

#include "base/text.h"
#include "offers/hex_text.h"

namespace brindle::offers {

namespace {

using nlohmann::json;
namespace limits = offer_list_limits;

// Member names, in one place for the reader and the writer.
constexpr const char* kFormat = "format";
constexpr const char* kExpires = "expires";
constexpr const char* kSlides = "slides";
constexpr const char* kName = "name";
constexpr const char* kDescription = "description";
constexpr const char* kLicenceUrls = "licence_urls";
constexpr const char* kPrivacyUrls = "privacy_urls";
constexpr const char* kCheckBoxes = "check_boxes";
constexpr const char* kUrl = "url";
constexpr const char* kProgram = "program";
constexpr const char* kTitle = "title";
constexpr const char* kInstallerUrl = "installer_url";
constexpr const char* kSha256 = "sha256";
constexpr const char* kArguments = "arguments";

// Each message starts with "offer list: " and the dotted path, so the caller sees exactly which
// member failed.
Error field_error(const std::string& where, const std::string& what) { return make_error("offer list: " + where + ": " + what); }

// Three outcomes: a pointer to the member, a null pointer when an optional member is absent, or an
// error when a required one is; callers test for null only when they passed required = false.
Expected<const json*> member(const json& object, const char* name, const std::string& where, bool required) {
    const auto it = object.find(name);
    if (it == object.end()) {
        if (required) return field_error(where, std::string("\"") + name + "\" is missing");
        return static_cast<const json*>(nullptr);
    }
    return &*it;
}

// An absent optional text reads as empty, and a present optional one may also be empty; only
// required texts must hold something. The length is counted after conversion to UTF-16, the unit
// of the records, so a character outside the Basic Multilingual Plane counts as two.
Expected<std::u16string> read_text(const json& object, const char* name, const std::string& where, bool required) {
    BRINDLE_TRY(const json* value, member(object, name, where, required));
    if (value == nullptr) return std::u16string();
    if (!value->is_string()) return field_error(where + "." + name, "not a text");
    std::u16string text = utf8_to_utf16(value->get_ref<const std::string&>());
    if (text.size() > limits::kMaxTextUnits) return field_error(where + "." + name, "longer than 1023 characters");
    // A NUL would end the text early once it is copied into the zero-terminated records.
    if (text.find(u'\0') != std::u16string::npos) return field_error(where + "." + name, "holds a NUL character");
    if (required && text.empty()) return field_error(where + "." + name, "is empty");
    return text;
}

bool is_web_address(std::string_view url) { return url.starts_with("https://") || url.starts_with("http://"); }

Expected<std::string> read_url(const json& object, const char* name, const std::string& where) {
    BRINDLE_TRY(const json* value, member(object, name, where, true));
    if (!value->is_string()) return field_error(where + "." + name, "not a text");
    const std::string& url = value->get_ref<const std::string&>();
    if (url.size() > limits::kMaxUrlBytes) return field_error(where + "." + name, "longer than 1023 bytes");
    // Only web addresses: the window opens documents with the system's
    // default handler, where a file: or script address would do harm.
    if (!is_web_address(url)) return field_error(where + "." + name, "not an http:// or https:// address");
    for (unsigned char c : url)
        if (c <= ' ' || c >= 0x7f) return field_error(where + "." + name, "holds blanks, controls or non-ASCII");
    return url;
}

// Like member(), this gives null for an absent optional list. An empty array counts as present,
// and the size limit is checked before any entry is examined.
Expected<const json*> read_array(const json& object, const char* name, const std::string& where, size_t max,
                                 bool required) {
    BRINDLE_TRY(const json* value, member(object, name, where, required));
    if (value == nullptr) return value;
    if (!value->is_array()) return field_error(where + "." + name, "not a list");
    if (value->size() > max) return field_error(where + "." + name, "more than " + std::to_string(max) + " entries");
    return value;
}

// An absent list gives no documents; each entry needs a url, while its program is optional and
// reads as empty.
Expected<std::vector<OfferDocument>> read_documents(const json& slide, const char* name, const std::string& where) {
    BRINDLE_TRY(const json* list, read_array(slide, name, where, limits::kMaxUrls, false));
    std::vector<OfferDocument> documents;
    if (list == nullptr) return documents;
    for (size_t i = 0; i < list->size(); ++i) {
        const std::string at = where + "." + name + "[" + std::to_string(i) + "]";
        const json& entry = (*list)[i];
        if (!entry.is_object()) return field_error(at, "not an object");
        OfferDocument document;
        BRINDLE_TRY(document.url, read_url(entry, kUrl, at));
        BRINDLE_TRY(document.program, read_text(entry, kProgram, at, false));
        documents.push_back(std::move(document));
    }
    return documents;
}

Expected<OfferCheckBox> read_check_box(const json& entry, const std::string& at) {
    if (!entry.is_object()) return field_error(at, "not an object");
    OfferCheckBox box;
    BRINDLE_TRY(box.title, read_text(entry, kTitle, at, true));
    BRINDLE_TRY(box.installer_url, read_url(entry, kInstallerUrl, at));
    BRINDLE_TRY(const json* digest, member(entry, kSha256, at, true));
    // Checking the length first means decode_hex sees exactly two digits per digest byte, so the
    // copy below fills box.sha256 exactly.
    if (!digest->is_string() || digest->get_ref<const std::string&>().size() != 2 * kSha256Size)
        return field_error(at + "." + kSha256, "not 64 hexadecimal digits");
    BRINDLE_TRY(auto bytes, decode_hex(digest->get_ref<const std::string&>(), at + "." + kSha256));
    std::copy(bytes.begin(), bytes.end(), box.sha256.begin());
    BRINDLE_TRY(const json* arguments, read_array(entry, kArguments, at, limits::kMaxArguments, false));
    if (arguments != nullptr) {
        for (size_t i = 0; i < arguments->size(); ++i) {
            const json& argument = (*arguments)[i];
            const std::string where = at + "." + kArguments + "[" + std::to_string(i) + "]";
            if (!argument.is_string()) return field_error(where, "not a text");
            const std::string& text = argument.get_ref<const std::string&>();
            // Arguments are kept in UTF-8, but their length is measured in UTF-16 units, against
            // the same limit as the other texts.
            if (utf8_to_utf16(text).size() > limits::kMaxTextUnits)
                return field_error(where, "longer than 1023 characters");
            if (text.find('\0') != std::string::npos) return field_error(where, "holds a NUL character");
            box.arguments.push_back(text);
        }
    }
    return box;
}

// Name and check_boxes are required; description and both document lists are optional. An empty
// check_boxes array is accepted here, and a failing check box ends the whole read.
Expected<OfferSlide> read_slide(const json& entry, const std::string& at) {
    if (!entry.is_object()) return field_error(at, "not an object");
    OfferSlide slide;
    BRINDLE_TRY(slide.name, read_text(entry, kName, at, true));
    BRINDLE_TRY(slide.description, read_text(entry, kDescription, at, false));
    BRINDLE_TRY(slide.licence_urls, read_documents(entry, kLicenceUrls, at));
    BRINDLE_TRY(slide.privacy_urls, read_documents(entry, kPrivacyUrls, at));
    BRINDLE_TRY(const json* boxes, read_array(entry, kCheckBoxes, at, limits::kMaxCheckBoxes, true));
    for (size_t i = 0; i < boxes->size(); ++i) {
        BRINDLE_TRY(auto box, read_check_box((*boxes)[i], at + "." + kCheckBoxes + "[" + std::to_string(i) + "]"));
        slide.check_boxes.push_back(std::move(box));
    }
    return slide;
}

json write_documents(const std::vector<OfferDocument>& documents) {
    json list = json::array();
    for (const auto& document : documents)
        list.push_back(json{{kUrl, document.url}, {kProgram, utf16_to_utf8(document.program)}});
    return list;
}

}  // namespace

Expected<OfferList> read_offer_list(std::span<const uint8_t> payload) {
    // The size is checked before parsing, so a body over kMaxPayloadBytes is never parsed.
    if (payload.size() > limits::kMaxPayloadBytes) return make_error("offer list: larger than 1 MiB");
    // With exceptions off, malformed JSON gives a discarded value instead of throwing; the next
    // line tests for it.
    const json root = json::parse(payload.begin(), payload.end(), nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded()) return make_error("offer list: not valid JSON");
    if (!root.is_object()) return make_error("offer list: not a JSON object");
    BRINDLE_TRY(const json* format, member(root, kFormat, "list", true));
    // Only a JSON integer equal to kFormat passes: 1.0 or "1" is rejected.
    if (!format->is_number_integer() || format->get<int64_t>() != limits::kFormat)
        return make_error("offer list: unknown format (expected 1)");
    OfferList list;
    BRINDLE_TRY(const json* expires, member(root, kExpires, "list", true));
    if (!expires->is_number_integer()) return make_error("offer list: \"expires\" is not a whole number");
    // It is stored as given; nothing here compares it with the current time.
    list.expires = expires->get<int64_t>();
    BRINDLE_TRY(const json* slides, read_array(root, kSlides, "list", limits::kMaxSlides, true));
    for (size_t i = 0; i < slides->size(); ++i) {
        BRINDLE_TRY(auto slide, read_slide((*slides)[i], "slides[" + std::to_string(i) + "]"));
        list.slides.push_back(std::move(slide));
    }
    return list;
}

// Nothing is checked or cut here. Every member is written, including an empty description, empty
// document lists and empty arguments, so read_offer_list gives back a list equal under the
// defaulted operator==.
std::string write_offer_list(const OfferList& list) {
    json slides = json::array();
    for (const auto& slide : list.slides) {
        json boxes = json::array();
        for (const auto& box : slide.check_boxes) {
            boxes.push_back(json{{kTitle, utf16_to_utf8(box.title)},
                                 {kInstallerUrl, box.installer_url},
                                 {kSha256, encode_hex(box.sha256)},
                                 {kArguments, box.arguments}});
        }
        slides.push_back(json{{kName, utf16_to_utf8(slide.name)},
                              {kDescription, utf16_to_utf8(slide.description)},
                              {kLicenceUrls, write_documents(slide.licence_urls)},
                              {kPrivacyUrls, write_documents(slide.privacy_urls)},
                              {kCheckBoxes, std::move(boxes)}});
    }
    // format is always kFormat, the one value the reader accepts.
    const json root{{kFormat, limits::kFormat}, {kExpires, list.expires}, {kSlides, std::move(slides)}};
    return root.dump(2);
}

}  // namespace brindle::offers
