/*
 * Writes the model choice entry body and reads it back. encode checks every count, size and text
 * before the first byte goes out, then writes the fields in the order decode reads them. decode
 * checks each count and length against the bytes left before it reserves or copies anything. Both
 * directions use valid_utf8 on text fields: encode refuses bad text, and decode repairs it.
 */
#include "presentation/model_choice_record.h"

#include <limits>

#include "base/text.h"

namespace brindle {

namespace model_choice {

// Reads one sequence at a time: the lead byte sets the length (2, 3 or 4) and the payload bits,
// and each following byte must be a continuation byte that adds six bits. A stray continuation
// lead (0x80..0xBF) or 0xF8..0xFF matches no branch and fails. Empty input is valid.
bool valid_utf8(std::span<const uint8_t> bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        const uint8_t lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        size_t length = 0;
        uint32_t code = 0;
        uint32_t minimum = 0;
        if ((lead & 0xE0) == 0xC0) {
            length = 2, code = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, code = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, code = lead & 0x07, minimum = 0x10000;
        } else {
            return false;
        }
        // A sequence cut off at the end fails; i is below size here, so the subtraction cannot
        // wrap.
        if (bytes.size() - i < length) return false;
        for (size_t k = 1; k < length; ++k) {
            if ((bytes[i + k] & 0xC0) != 0x80) return false;
            code = (code << 6) | (bytes[i + k] & 0x3F);
        }
        // Rejects overlong forms, surrogates and anything above U+10FFFF. For example, C0 80 gives
        // code 0, below the 2-byte minimum 0x80, and leads F5..F7 pass the mask but exceed the
        // ceiling.
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

}  // namespace model_choice

namespace {

using namespace model_choice;

std::span<const uint8_t> as_bytes(const std::string& text) {
    return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Guards each size that encode writes into a uint32 field, so a 5 GiB picture is refused instead
// of having its size cut short.
Status check_size(uint64_t size, const std::string& field) {
    if (size > std::numeric_limits<uint32_t>::max()) {
        return make_error(field + ": " + std::to_string(size) + " bytes are more than its 32-bit size can hold");
    }
    return {};
}

// A length read from the entry, compared with what is left (never added to
// a position, so a hostile value cannot wrap around).
Expected<std::span<const uint8_t>> sized(ByteReader& in, uint32_t size, const std::string& field) {
    if (size > in.remaining()) {
        return make_error(field + " " + std::to_string(size) + " runs past the end of the entry (" +
                          std::to_string(in.remaining()) + " bytes left)");
    }
    return in.bytes(size, field);
}

// Valid text is copied unchanged. Invalid text is converted to UTF-16 and back, and the record
// keeps the result of that round trip, not the raw bytes.
Expected<std::string> utf8_text(ByteReader& in, uint32_t size, const std::string& field) {
    BRINDLE_TRY(const auto bytes, sized(in, size, field));
    std::string text(bytes.begin(), bytes.end());
    if (!valid_utf8(bytes)) text = utf16_to_utf8(utf8_to_utf16(text));
    return text;
}

}  // namespace

ModelChoiceRecord ModelChoiceRecord::chosen(ModelPicture model) {
    ModelChoiceRecord record;
    record.marker = kUninstallerMarker;
    ModelPage page;
    page.kind = kAllModelsKind;
    page.pictures.push_back(std::move(model));
    record.pages.push_back(std::move(page));
    return record;
}

Status ModelChoiceRecord::encode(ByteWriter& out) const {
    // Everything is checked before the first byte goes out.
    if (pages.size() > std::numeric_limits<uint16_t>::max()) {
        return make_error("page count: " + std::to_string(pages.size()) + " pages do not fit a 16-bit count");
    }
    for (size_t p = 0; p < pages.size(); ++p) {
        const ModelPage& page = pages[p];
        const std::string where = "page " + std::to_string(p);
        BRINDLE_CHECK(check_size(page.pictures.size(), where + " picture count"));
        BRINDLE_CHECK(check_size(page.caption.size(), where + " caption"));
        if (!valid_utf8(as_bytes(page.caption))) return make_error(where + " caption: the text is not valid UTF-8");
        for (size_t i = 0; i < page.pictures.size(); ++i) {
            const ModelPicture& picture = page.pictures[i];
            const std::string at = where + " picture " + std::to_string(i);
            BRINDLE_CHECK(check_size(picture.picture.size(), at + " size"));
            BRINDLE_CHECK(check_size(picture.text.size(), at + " text"));
            if (!valid_utf8(as_bytes(picture.text))) return make_error(at + " text: the text is not valid UTF-8");
        }
    }
    // Writing starts only here, so a refused record appends nothing. Each picture writes its three
    // head fields before its picture bytes and text, matching decode.
    out.u32(marker);
    out.u16(static_cast<uint16_t>(pages.size()));
    for (const ModelPage& page : pages) {
        // The int16 kind goes out as its bit pattern: -1 becomes 0xFFFF, and decode casts it back
        // to -1.
        out.u16(static_cast<uint16_t>(page.kind));
        out.u32(static_cast<uint32_t>(page.pictures.size()));
        out.u32(static_cast<uint32_t>(page.caption.size()));
        out.bytes(as_bytes(page.caption));
        for (const ModelPicture& picture : page.pictures) {
            out.u32(picture.model_id);
            out.u32(static_cast<uint32_t>(picture.picture.size()));
            out.u32(static_cast<uint32_t>(picture.text.size()));
            out.bytes(picture.picture);
            out.bytes(as_bytes(picture.text));
        }
    }
    return {};
}

Expected<ModelChoiceRecord> ModelChoiceRecord::decode(ByteReader& in) {
    ModelChoiceRecord record;
    // The marker is kept as read, with no check against the two known markers.
    BRINDLE_TRY(record.marker, in.u32("model marker"));
    BRINDLE_TRY(const uint16_t page_count, in.u16("model page count"));
    // Each page needs at least its 10-byte head, and the product is taken in 64 bits. A count of
    // 65535 needs 655350 bytes, so an entry with 100 bytes left is refused before reserve asks for
    // 65535 pages.
    if (uint64_t{page_count} * kPageHeadSize > in.remaining()) {
        return make_error("model page count " + std::to_string(page_count) + " needs at least " +
                          std::to_string(uint64_t{page_count} * kPageHeadSize) + " bytes, " +
                          std::to_string(in.remaining()) + " are left");
    }
    record.pages.reserve(page_count);
    for (uint32_t p = 0; p < page_count; ++p) {
        const std::string where = "model page " + std::to_string(p);
        ModelPage page;
        BRINDLE_TRY(const uint16_t kind, in.u16(where + " kind"));
        page.kind = static_cast<int16_t>(kind);
        BRINDLE_TRY(const uint32_t picture_count, in.u32(where + " picture count"));
        BRINDLE_TRY(const uint32_t caption_length, in.u32(where + " caption length"));
        BRINDLE_TRY(page.caption, utf8_text(in, caption_length, where + " caption length"));
        // The same bound applies to pictures at 12 bytes each. A uint32 count gives products up to
        // about 51.5 billion, computed without wrapping, so reserve never asks for more pictures
        // than the bytes could describe.
        if (uint64_t{picture_count} * kPictureHeadSize > in.remaining()) {
            return make_error(where + " picture count " + std::to_string(picture_count) + " needs at least " +
                              std::to_string(uint64_t{picture_count} * kPictureHeadSize) + " bytes, " +
                              std::to_string(in.remaining()) + " are left");
        }
        page.pictures.reserve(picture_count);
        for (uint32_t i = 0; i < picture_count; ++i) {
            const std::string at = where + " picture " + std::to_string(i);
            ModelPicture picture;
            BRINDLE_TRY(picture.model_id, in.u32(at + " model id"));
            BRINDLE_TRY(const uint32_t picture_size, in.u32(at + " size"));
            BRINDLE_TRY(const uint32_t text_size, in.u32(at + " text size"));
            // The picture bytes are copied as they are; nothing here checks that they form a
            // picture.
            BRINDLE_TRY(const auto bytes, sized(in, picture_size, at + " size"));
            picture.picture.assign(bytes.begin(), bytes.end());
            BRINDLE_TRY(picture.text, utf8_text(in, text_size, at + " text size"));
            page.pictures.push_back(std::move(picture));
        }
        record.pages.push_back(std::move(page));
    }
    return record;
}

}  // namespace brindle
