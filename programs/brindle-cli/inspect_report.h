#pragma once
// What `inspect` finds in a file: the walk of the package (engine/
// package_inspector.h) with the layouts this build knows, the decoded mod
// description, and the verdict. Text and JSON output are made from it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/expected.h"
#include "engine/package_inspector.h"
#include "platform/file_system.h"
#include "presentation/mod_description_record.h"

namespace brindle {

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
    InspectVerdict verdict = InspectVerdict::Damaged;
    std::string problem;  // why it is not intact

    static constexpr uint32_t kShownDescription = 1 << 20;

    bool uninstaller() const { return mode == mod_description::kModeUninstaller; }
};

// Fails only when the file cannot be opened or read.
Expected<InspectReport> inspect_file(FileSystem& files, std::u16string_view path);

// What the program calls an identifier's records ("mod description",
// "copy"); empty for one it does not know.
std::string_view entry_kind_name(PackageEntryId id);
std::string_view verdict_name(InspectVerdict verdict);
std::string_view payload_end_name(PayloadEndForm form);

}  // namespace brindle
