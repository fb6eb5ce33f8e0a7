/*
 * Turns the screenshots object's files array into the encoded body of a screenshots record. Each
 * element is either a path string, whose format byte comes from the decoded picture kind, or an
 * object with file and an optional format. Every picture is read and checked now and held in
 * memory. The whole record is encoded before the closure captures its bytes, and a running total
 * is checked against the installer reader's limit after each picture.
 */
#include "brindle-pack/screenshots_manifest.h"

#include "base/bytes.h"
#include "platform/file_util.h"
#include "presentation/screenshot_reader.h"
#include "presentation/screenshot_record.h"

namespace brindle::pack {

namespace {

// The format byte the installer reads for a kind of picture.
uint8_t format_byte(picture::Kind kind) {
    // Kind::Other leaves the switch and gets 0.
    switch (kind) {
        case picture::Kind::Jpeg: return 1;
        case picture::Kind::Bitmap: return 2;
        case picture::Kind::Gif: return 3;
        case picture::Kind::Png: return 4;
        case picture::Kind::Other: break;
    }
    return 0;
}

// Reads the optional format key. If it is absent, the result is an empty optional. An unsigned
// JSON number up to 255 is the byte itself, and the four names give the same bytes as format_byte.
// Negative numbers, fractions, other strings and other types are errors.
Expected<std::optional<uint8_t>> format_field(ManifestObject& item) {
    const nlohmann::json* value = item.get("format");
    if (value == nullptr) return std::optional<uint8_t>();
    if (value->is_number_unsigned() && value->get<uint64_t>() <= 255) {
        return std::optional<uint8_t>(static_cast<uint8_t>(value->get<uint64_t>()));
    }
    if (value->is_string()) {
        const std::string name = value->get<std::string>();
        if (name == "jpeg") return std::optional<uint8_t>(1);
        if (name == "bitmap") return std::optional<uint8_t>(2);
        if (name == "gif") return std::optional<uint8_t>(3);
        if (name == "png") return std::optional<uint8_t>(4);
    }
    return item.field_error("format", "expected \"jpeg\", \"bitmap\", \"gif\", \"png\" or a number from 0 to 255");
}

}  // namespace

Expected<std::vector<uint8_t>> read_picture_file(const std::string& path, const ManifestContext& context,
                                                 picture::Kind& kind) {
    // The file is read whole and refused past kMaxPictureFileSize before its header is inspected.
    // kind is set only when both steps succeed.
    auto bytes = read_file(context.fs, context.resolve(path), kMaxPictureFileSize);
    if (!bytes) return make_error("\"" + path + "\": " + bytes.error().message);
    auto info = picture_info(*bytes);
    if (!info) return make_error("\"" + path + "\": " + info.error().message);
    kind = info->kind;
    return std::move(*bytes);
}

Expected<BodyWriterFn> build_screenshots(ManifestObject& fields, const ManifestContext& context) {
    const nlohmann::json* files = fields.get("files");
    if (files == nullptr) return fields.field_error("files", "missing");
    if (!files->is_array()) return fields.field_error("files", "expected an array, found " + json_type_text(*files));
    BRINDLE_CHECK(fields.check_no_unknown_keys());

    ScrinRecord record;
    // The count starts at 4 and each picture adds kHeadSize plus its data size. For example,
    // pictures of 100 and 200 bytes give 4 + 2·kHeadSize + 300.
    uint64_t total = 4;
    for (size_t i = 0; i < files->size(); ++i) {
        const nlohmann::json& value = (*files)[i];
        const std::string where = fields.path("files") + "[" + std::to_string(i) + "]";
        ScrinEntry entry;
        if (value.is_string()) {
            picture::Kind kind = picture::Kind::Other;
            auto bytes = read_picture_file(value.get<std::string>(), context, kind);
            // For a plain path string, the error is prefixed with the element's path, as in
            // files[1].
            if (!bytes) return make_error(where + ": " + bytes.error().message);
            entry.data = std::move(*bytes);
            entry.format = format_byte(kind);
        } else {
            BRINDLE_TRY(ManifestObject item, ManifestObject::open(value, where));
            BRINDLE_TRY(const auto file, item.text("file"));
            if (!file) return item.field_error("file", "missing");
            BRINDLE_TRY(const auto format, format_field(item));
            BRINDLE_CHECK(item.check_no_unknown_keys());
            if (format && !scrins::known_format(*format)) {
                // A format byte the installer steps over: the bytes go in
                // as they are (packages for testing that).
                auto bytes = read_file(context.fs, context.resolve(*file), kMaxPictureFileSize);
                if (!bytes) return item.field_error("file", "\"" + *file + "\": " + bytes.error().message);
                entry.data = std::move(*bytes);
                entry.format = *format;
            } else {
                picture::Kind kind = picture::Kind::Other;
                auto bytes = read_picture_file(*file, context, kind);
                // Unlike the string form, this error is put on the file field. read_picture_file's
                // message already names the path.
                if (!bytes) return item.field_error("file", bytes.error().message);
                entry.data = std::move(*bytes);
                // Without a format key, the byte comes from the decoded kind. With one, it must
                // equal that byte, so format "png" (4) on a JPEG file (1) is refused.
                entry.format = format.value_or(format_byte(kind));
                if (entry.format != format_byte(kind)) {
                    return item.field_error("format", "\"" + *file + "\" holds a " +
                                                          std::string(picture_kind_name(kind)) + " picture");
                }
            }
        }
        total += scrins::kHeadSize + entry.data.size();
        // The check runs before the picture joins the record, so the error names the limit at the
        // first picture that crosses it.
        if (total > TQXScrinsReader::kMaxEntryBytes) {
            return fields.field_error("files", "the screenshots together exceed the installer's limit of " +
                                                   std::to_string(TQXScrinsReader::kMaxEntryBytes) + " bytes");
        }
        record.pictures.push_back(std::move(entry));
    }
    ByteWriter body;
    // Encoding errors are reported with an empty field name rather than on one picture.
    if (Status encoded = record.encode(body); !encoded) return fields.field_error("", encoded.error().message);
    return BodyWriterFn([bytes = body.take()](RecordBodyWriter& out) { return out.write(bytes); });
}

}  // namespace brindle::pack
