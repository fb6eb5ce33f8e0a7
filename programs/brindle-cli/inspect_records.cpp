/*
 * Decodes three header entries of a walked package into the report: V2 screenshots, V3 X-tags and
 * V6 model choices. Each entry is looked up in report.inspection.header by letter and number, and
 * only when its body size is known. Screenshot heads are read field by field through a BodyCursor
 * bounded by the entry body, and each picture is decoded on its own. Tags and models are read
 * whole into memory, up to 256 MiB, and passed to their record decoders. A decoder's refusal
 * becomes a package_damaged error, and a failing read is returned as it is.
 */
#include "brindle-cli/inspect_records.h"

#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/text.h"
#include "engine/package_inspector.h"
#include "engine/package_reader.h"
#include "ini/mem_ini_file.h"
#include "presentation/screenshot_record.h"

namespace brindle {

namespace {

// Entries and pictures larger than these are not decoded for the report.
constexpr uint64_t kMaxDecodedEntry = uint64_t{256} << 20;
// A screenshot over 64 MiB is noted in its problem text and not read. Model pictures are not
// checked against this limit.
constexpr uint64_t kMaxDecodedPicture = uint64_t{64} << 20;

// Passes text through UTF-16 and back, so the report holds what the UTF-8 conversion yields rather
// than the raw bytes.
std::string valid_utf8(std::string_view text) { return utf16_to_utf8(utf8_to_utf16(text)); }

// Returns the first matching entry with a known body size, or null. An entry the walk could not
// step over whole is never decoded.
const InspectedEntry* whole_entry(const InspectReport& report, char letter, uint32_t number) {
    for (const InspectedEntry& entry : report.inspection.header) {
        if (entry.id == PackageEntryId{letter, number} && entry.body_size) return &entry;
    }
    return nullptr;
}

Status read_screenshots(ByteSource& source, const InspectedEntry& entry, InspectReport& report) {
    // The cursor is bounded by the body's end, so a head that claims more bytes than the body
    // holds fails instead of reading into the next entry.
    BodyCursor body(source, entry.body_offset, entry.body_offset + *entry.body_size);
    BRINDLE_TRY(const uint32_t count, body.u32("V2 picture count"));
    // The count is checked against scrins::kHeadSize per picture before the loop reads anything.
    BRINDLE_CHECK(body.check_count(count, scrins::kHeadSize, "V2 pictures"));
    std::vector<InspectedScreenshot> shots;
    for (uint32_t i = 0; i < count; ++i) {
        InspectedScreenshot shot;
        shot.index = i;
        BRINDLE_TRY(shot.format, body.u8("V2 picture format"));
        BRINDLE_TRY(shot.size, body.u32("V2 picture size"));
        // The offset is the file position just after the picture's head. The data is skipped
        // whether or not it is decoded, so the next head is read from the right place.
        shot.offset = body.position();
        BRINDLE_CHECK(body.skip(shot.size, "V2 picture data"));
        // A picture of unknown format gets neither info nor problem. Of known pictures, 70 MiB is
        // refused here, while 1 MiB is read and decoded.
        if (scrins::known_format(shot.format) && shot.size > kMaxDecodedPicture) {
            shot.problem = "a picture of " + std::to_string(shot.size) + " bytes is not decoded";
        } else if (scrins::known_format(shot.format)) {
            BRINDLE_TRY(const auto bytes, read_region(source, shot.offset, shot.size));
            if (auto decoded = decode_picture(bytes); decoded) {
                shot.info = PictureInfo{decoded->width, decoded->height, decoded->kind};
            } else {
                shot.problem = decoded.error().message;
            }
        }
        shots.push_back(std::move(shot));
    }
    report.screenshots = std::move(shots);
    return {};
}

Expected<std::vector<uint8_t>> whole_body(ByteSource& source, const InspectedEntry& entry, std::string_view what) {
    // A V3 or V6 body over 256 MiB is reported as an error rather than being loaded.
    if (*entry.body_size > kMaxDecodedEntry) {
        return make_error(std::string(what) + " of " + std::to_string(*entry.body_size) + " bytes is not decoded");
    }
    return read_region(source, entry.body_offset, *entry.body_size);
}

std::string model_name(const std::string& text, uint32_t id) {
    TRVMemIniFile names(nullptr, u"");
    names.SetDataString(utf8_to_utf16(text));
    // The picture text is loaded as in-memory INI data and read with the model number and "en" as
    // arguments.
    return utf16_to_utf8(names.ReadString(utf8_to_utf16(std::to_string(id)), u"en", u""));
}

}  // namespace

Expected<std::vector<uint8_t>> read_region(ByteSource& source, uint64_t offset, uint64_t size) {
    // The whole region is held in one buffer, sized from the 64-bit size.
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    BRINDLE_CHECK(source.read_at(offset, bytes, "entry"));
    return bytes;
}

Status read_data_records(ByteSource& source, InspectReport& report) {
    // The screenshots are read from the file through the cursor. V3 and V6 are read whole and
    // decoded from memory.
    if (const InspectedEntry* entry = whole_entry(report, scrins::kLetter, scrins::kNumber)) {
        BRINDLE_CHECK(read_screenshots(source, *entry, report));
    }
    if (const InspectedEntry* entry = whole_entry(report, xtag::kLetter, xtag::kNumber)) {
        BRINDLE_TRY(const auto body, whole_body(source, *entry, "V3"));
        ByteReader reader(body);
        auto decoded = XTagRecord::decode(reader);
        // A V3 body that fails to decode marks the package as damaged.
        if (!decoded) return package_damaged("header entry V3: " + decoded.error().message);
        for (XTag& tag : decoded->tags) {
            const std::string text = valid_utf8(xtag::value_text(tag.value));
            tag.value.assign(text.begin(), text.end());
        }
        report.tags = std::move(*decoded);
    }
    if (const InspectedEntry* entry = whole_entry(report, model_choice::kLetter, model_choice::kNumber)) {
        BRINDLE_TRY(const auto body, whole_body(source, *entry, "V6"));
        ByteReader reader(body);
        auto decoded = ModelChoiceRecord::decode(reader);
        if (!decoded) return package_damaged("header entry V6: " + decoded.error().message);
        InspectedModels models;
        models.marker = decoded->marker;
        for (const ModelPage& page : decoded->pages) {
            InspectedModelPage shown{page.kind, page.caption, {}};
            for (const ModelPicture& picture : page.pictures) {
                InspectedModel model;
                model.model_id = picture.model_id;
                model.text = picture.text;
                model.name = model_name(picture.text, picture.model_id);
                // The size is narrowed to 32 bits for the report.
                model.picture_size = static_cast<uint32_t>(picture.picture.size());
                if (auto decoded_picture = decode_picture(picture.picture); decoded_picture) {
                    model.info = PictureInfo{decoded_picture->width, decoded_picture->height, decoded_picture->kind};
                } else {
                    model.problem = decoded_picture.error().message;
                }
                shown.models.push_back(std::move(model));
            }
            models.pages.push_back(std::move(shown));
        }
        report.models = std::move(models);
    }
    return {};
}

}  // namespace brindle
