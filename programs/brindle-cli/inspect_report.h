#pragma once
// What `inspect` finds in a file: the walk of the package (engine/
// package_inspector.h) with the layouts this build knows, the decoded data
// records (description, screenshots, tags, model choices), and the
// verdict. Text and JSON output are made from it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/expected.h"
#include "common/known_layouts.h"
#include "engine/package_inspector.h"
#include "platform/file_system.h"
#include "presentation/mod_description_record.h"
#include "presentation/model_choice_record.h"
#include "presentation/picture_decoder.h"
#include "presentation/xtag_record.h"

namespace brindle {

// One picture of the "V2" entry: where its bytes are and what they hold.
struct InspectedScreenshot {
    uint32_t index = 0;
    uint8_t format = 0;
    uint64_t offset = 0;  // of the picture's bytes in the file
    uint32_t size = 0;
    // A known format byte whose bytes decode: the picture's size.
    std::optional<PictureInfo> info;
    // Why a picture of a known format is not shown; empty otherwise.
    std::string problem;
};

// One model of the "V6" entry, its texts made valid UTF-8.
struct InspectedModel {
    uint32_t model_id = 0;
    std::string name;  // the "en" name from its fragment
    std::string text;
    uint32_t picture_size = 0;
    std::optional<PictureInfo> info;
    std::string problem;
};

struct InspectedModelPage {
    int16_t kind = 0;
    std::string caption;
    std::vector<InspectedModel> models;
};

struct InspectedModels {
    uint32_t marker = 0;
    std::vector<InspectedModelPage> pages;
};

enum class InspectVerdict {
    Intact,       // every part was read and the payload ends as it should
    Damaged,      // see problem
    Unchecked,    // a record this build cannot read ends the walk
    Interrupted,  // an uninstaller with bytes after its counted undo records
};

struct InspectReport {
    std::u16string path;
    PackageInspection inspection;
    std::optional<uint8_t> mode;  // the "V1" mode byte
    // The "V1" entry, its description cut to kShownDescription bytes.
    std::optional<ModDescriptionRecord> description;
    uint32_t description_length = 0;
    // The other data records, when the walk stepped over them whole.
    std::optional<std::vector<InspectedScreenshot>> screenshots;
    std::optional<XTagRecord> tags;  // values as valid UTF-8
    std::optional<InspectedModels> models;
    InspectVerdict verdict = InspectVerdict::Damaged;
    std::string problem;  // why it is not intact
    // inspect --files: the paths the records touch, in record order, as
    // far as the walk went.
    std::optional<RecordTargets> targets;

    static constexpr uint32_t kShownDescription = 1 << 20;

    bool uninstaller() const { return mode == mod_description::kModeUninstaller; }
};

// Fails only when the file cannot be opened or read.
// `list_targets`: collect the paths the records touch.
Expected<InspectReport> inspect_file(FileSystem& files, std::u16string_view path, bool list_targets = false);
// "writes", "deletes", "edits".
std::string_view target_use_name(TargetUse use);

// What the program calls an identifier's records ("mod description",
// "copy"); empty for one it does not know.
std::string_view entry_kind_name(PackageEntryId id);
// "author's web site", ... for an X-tag number; empty for another.
std::string_view xtag_name(uint32_t tag);
// "JPEG", "bitmap", "GIF", "PNG" for a screenshot's format byte; empty for
// another.
std::string_view screenshot_format_name(uint8_t format);
std::string_view verdict_name(InspectVerdict verdict);
std::string_view payload_end_name(PayloadEndForm form);

}  // namespace brindle
