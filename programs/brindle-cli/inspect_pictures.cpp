/*
 * Writes a package's screenshots and model pictures into a folder as separate files. It creates
 * the folder, then opens the package again for reading. Each screenshot whose format has a name is
 * read by the offset and size in the report and written out. Model picture bytes are not kept in
 * the report, so the V6 entry is read and decoded once more to get them. Every file is written
 * through write_file_atomic, and its path is added to the returned list in order. The first
 * failure ends the run and returns its error, while files already written stay in place.
 */
#include "brindle-cli/inspect_pictures.h"

#include "base/bytes.h"
#include "base/path.h"
#include "base/text.h"
#include "brindle-cli/inspect_records.h"
#include "engine/byte_source.h"
#include "platform/file_util.h"

namespace brindle {

namespace {

// Only formats that screenshot_format_name names reach this. Values 1 to 3 get their own extension
// and every other value gets "png".
std::u16string_view extension(uint8_t format) {
    switch (format) {
        case 1: return u"jpg";
        case 2: return u"bmp";
        case 3: return u"gif";
        default: return u"png";
    }
}

std::u16string number(uint64_t value) { return utf8_to_utf16(std::to_string(value)); }

}  // namespace

Expected<std::vector<std::u16string>> write_inspected_pictures(FileSystem& files, const InspectReport& report,
                                                               std::u16string_view folder) {
    BRINDLE_CHECK(create_folders(files, folder));
    std::vector<std::u16string> written;
    auto write = [&](const std::u16string& name, std::span<const uint8_t> bytes) -> Status {
        const std::u16string path = path_join(folder, name);
        BRINDLE_CHECK(write_file_atomic(files, path, bytes));
        written.push_back(path);
        return {};
    };

    BRINDLE_TRY(auto file,
                files.open(report.path, FileAccess::Read, kShareRead | kShareWrite, FileDisposition::OpenExisting));
    BRINDLE_TRY(FileByteSource source, FileByteSource::open(*file));
    if (report.screenshots) {
        for (const InspectedScreenshot& shot : *report.screenshots) {
            if (screenshot_format_name(shot.format).empty()) continue;
            BRINDLE_TRY(const auto bytes, read_region(source, shot.offset, shot.size));
            BRINDLE_CHECK(write(u"screenshot-" + number(shot.index) + u"." + std::u16string(extension(shot.format)),
                                bytes));
        }
    }
    // The model pictures are inside the decoded "V6" entry; read it again.
    for (const InspectedEntry& entry : report.inspection.header) {
        // Only the V6 entry with a known body size is used.
        if (!(entry.id == PackageEntryId{model_choice::kLetter, model_choice::kNumber}) || !entry.body_size) continue;
        // When the report holds no decoded models, no model pictures are written.
        if (!report.models) break;
        BRINDLE_TRY(const auto body, read_region(source, entry.body_offset, *entry.body_size));
        ByteReader reader(body);
        BRINDLE_TRY(const ModelChoiceRecord record, ModelChoiceRecord::decode(reader));
        for (size_t p = 0; p < record.pages.size(); ++p) {
            for (size_t i = 0; i < record.pages[p].pictures.size(); ++i) {
                const ModelPicture& picture = record.pages[p].pictures[i];
                // A model with no picture bytes gets no file, so the picture numbers in the names
                // can have gaps.
                if (picture.picture.empty()) continue;
                // Page 0, picture 2 and model 411 give "model-0-2-411.png".
                BRINDLE_CHECK(write(u"model-" + number(p) + u"-" + number(i) + u"-" + number(picture.model_id) +
                                        u".png",
                                    picture.picture));
            }
        }
    }
    return written;
}

}  // namespace brindle
