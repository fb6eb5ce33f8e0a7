/*
 * Builds the report that `inspect` prints. inspect_file opens the file and walks the package with
 * the known body scanners, which collect record targets only when asked. It then reads the mode
 * byte and the description entry, reads the other data records, and calls judge to turn the walk
 * result and payload end into a verdict. A data-record error whose message starts with
 * kPackageDamaged becomes a Damaged verdict with that prefix removed, and any other error fails
 * the call. The name functions map ids, X-tags, format bytes, verdicts and payload-end forms to
 * the words the output uses.
 */
#include "brindle-cli/inspect_report.h"

#include <algorithm>
#include <array>
#include <vector>

#include "base/bytes.h"
#include "base/text.h"
#include "brindle-cli/inspect_records.h"
#include "common/known_layouts.h"
#include "common/package_check.h"
#include "engine/package_reader.h"

namespace brindle {

namespace {

// Compared with every header entry in inspect_file to find the description entry to decode.
constexpr PackageEntryId kDescriptionId{mod_description::kLetter, mod_description::kNumber};

// Texts in the file may hold any bytes; what is shown is valid UTF-8.
std::string valid_utf8(std::string_view text) { return utf16_to_utf8(utf8_to_utf16(text)); }

// Reads the fixed block, then at most kShownDescription bytes of the description that follows it.
// The length field is then rewritten to that count, so decode sees a record exactly as long as the
// bytes in hand. For example, a declared length of 3,000,000 gives shown = 1,048,576, while
// report.description_length keeps 3,000,000 for the output.
Status read_description(ByteSource& source, const InspectedEntry& entry, InspectReport& report) {
    std::vector<uint8_t> body(mod_description::kBlockSize);
    BRINDLE_CHECK(source.read_at(entry.body_offset, body, "mod description"));
    report.description_length = load_u32(body.data() + mod_description::kDescriptionLengthOffset);
    // kShownDescription is 1 << 20, so anything longer than 1,048,576 bytes is cut to that.
    const uint32_t shown = std::min(report.description_length, InspectReport::kShownDescription);
    body.resize(body.size() + shown);
    BRINDLE_CHECK(source.read_at(entry.body_offset + mod_description::kBlockSize,
                                 std::span<uint8_t>(body).subspan(mod_description::kBlockSize), "description"));
    // Without this, decode would expect the full declared length and run past the end of the
    // buffer on a cut description.
    store_u32(body.data() + mod_description::kDescriptionLengthOffset, shown);
    ByteReader reader(body);
    BRINDLE_TRY(auto decoded, ModDescriptionRecord::decode(reader));
    ModDescriptionRecord record = std::move(decoded.record);
    // Every text field is made valid UTF-8. The description is a byte vector, so it goes through a
    // string and back.
    record.default_path = valid_utf8(record.default_path);
    record.mod_name = valid_utf8(record.mod_name);
    record.uninstall_path = valid_utf8(record.uninstall_path);
    const std::string text = valid_utf8(std::string(record.description.begin(), record.description.end()));
    record.description.assign(text.begin(), text.end());
    report.description = std::move(record);
    return {};
}

// Damaged and Stopped walks copy the inspection's problem. A complete walk is Intact when nothing
// is wrong; otherwise it is Interrupted for an uninstaller and Damaged for anything else. An
// Intact report leaves problem empty.
void judge(InspectReport& report) {
    const PackageInspection& inspection = report.inspection;
    switch (inspection.walk) {
        case WalkResult::Damaged:
            report.verdict = InspectVerdict::Damaged;
            report.problem = inspection.problem;
            return;
        case WalkResult::Stopped:
            report.verdict = InspectVerdict::Unchecked;
            report.problem = inspection.problem;
            return;
        case WalkResult::Complete:
            break;
    }
    if (inspection.intact()) {
        report.verdict = InspectVerdict::Intact;
        return;
    }
    // Reached only after a complete walk that is not intact, and it tells apart a missing end from
    // trailing bytes of another form.
    const bool missing = inspection.end->form == PayloadEndForm::Missing;
    if (report.uninstaller()) {
        // The uninstaller is written record first, count after: an
        // installation stopped in between leaves an uncounted record,
        // which no run reads.
        report.verdict = InspectVerdict::Interrupted;
        // The trailing byte count leads the message. For example, 40 stray bytes give "40 bytes
        // after the last counted undo record are no payload end: ...".
        report.problem = missing ? "the payload end is missing after the last counted undo record"
                                 : std::to_string(inspection.end->size) +
                                       " bytes after the last counted undo record are no payload end: an "
                                       "installation stopped while it wrote an undo record; the counted records "
                                       "are whole and run";
        return;
    }
    report.verdict = InspectVerdict::Damaged;
    report.problem = missing ? "the payload end is missing: the file is cut short"
                             : "the payload does not end with DataOffset after its last record";
}

}  // namespace

// A value outside the three enumerators falls back to "writes".
std::string_view target_use_name(TargetUse use) {
    switch (use) {
        case TargetUse::Writes: return "writes";
        case TargetUse::Deletes: return "deletes";
        case TargetUse::Edits: return "edits";
    }
    return "writes";
}

// The file is opened for reading while others may still read and write it.
Expected<InspectReport> inspect_file(FileSystem& files, std::u16string_view path, bool list_targets) {
    BRINDLE_TRY(auto file, files.open(path, FileAccess::Read, kShareRead | kShareWrite, FileDisposition::OpenExisting));
    BRINDLE_TRY(FileByteSource source, FileByteSource::open(*file));
    InspectReport report;
    report.path = std::u16string(path);
    RecordTargets targets;
    // Scanners get a null target list unless list_targets is set, so targets are collected only on
    // request.
    BRINDLE_TRY(report.inspection, inspect_package(source, known_body_scanners(list_targets ? &targets : nullptr)));
    if (list_targets) report.targets = std::move(targets);
    // The mode byte is read before the description, and report.uninstaller() and judge depend on
    // it.
    BRINDLE_TRY(report.mode, description_mode(source, report.inspection));
    for (const InspectedEntry& entry : report.inspection.header) {
        // Only entries whose body size is known are decoded. If several description entries exist,
        // the last one overwrites report.description.
        if (entry.id == kDescriptionId && entry.body_size) BRINDLE_CHECK(read_description(source, entry, report));
    }
    // The status is kept rather than returned at once, so judge still sets a verdict before the
    // error is looked at.
    const Status records = read_data_records(source, report);
    judge(report);
    if (!records) {
        // An entry whose layout is whole but whose content the installer
        // refuses makes the package damaged.
        std::string message = records.error().message;
        // rfind at position 0 is a starts-with test. Errors without the damaged prefix are
        // returned as the call's failure.
        if (message.rfind(kPackageDamaged, 0) != 0) return records.error();
        message.erase(0, kPackageDamaged.size());
        // Overrides whatever verdict judge chose.
        report.verdict = InspectVerdict::Damaged;
        report.problem = std::move(message);
    }
    return report;
}

// A linear search over the eleven known letter-and-number pairs; an empty view means an unknown
// pair.
std::string_view entry_kind_name(PackageEntryId id) {
    struct Known {
        char letter;
        uint32_t number;
        std::string_view name;
    };
    // The size must be raised when a pair is added, or the initialiser no longer compiles.
    static constexpr std::array<Known, 11> kKnown = {{
        {'V', 1, "mod description"},
        {'V', 2, "screenshots"},
        {'V', 3, "author and uploader tags"},
        {'V', 6, "model choices"},
        {'N', 1, "copy"},
        {'N', 2, "delete"},
        {'N', 3, "archive install"},
        {'N', 4, "archive delete"},
        {'N', 5, "replace string"},
        {'N', 6, "settings"},
        {'N', 7, "registry"},
    }};
    for (const Known& known : kKnown) {
        if (known.letter == id.letter && known.number == id.number) return known.name;
    }
    return {};
}

// Empty for any tag number not listed.
std::string_view xtag_name(uint32_t tag) {
    switch (tag) {
        case xtag::kAutorWeb: return "author's web site";
        case xtag::kAutorMail: return "author's e-mail";
        case xtag::kAutorName: return "author's name";
        case xtag::kUploaderName: return "uploader's user name";
        case xtag::kReplacedModel: return "replaced model";
        default: return {};
    }
}

// Format bytes 1 to 4 only; every other byte gives an empty view.
std::string_view screenshot_format_name(uint8_t format) {
    switch (format) {
        case 1: return "JPEG";
        case 2: return "bitmap";
        case 3: return "GIF";
        case 4: return "PNG";
        default: return {};
    }
}

// Out-of-range values give an empty view.
std::string_view verdict_name(InspectVerdict verdict) {
    switch (verdict) {
        case InspectVerdict::Intact: return "intact";
        case InspectVerdict::Damaged: return "damaged";
        case InspectVerdict::Unchecked: return "unchecked";
        case InspectVerdict::Interrupted: return "interrupted";
    }
    return "";
}

// Out-of-range values give an empty view.
std::string_view payload_end_name(PayloadEndForm form) {
    switch (form) {
        case PayloadEndForm::Missing: return "missing";
        case PayloadEndForm::DataOffset: return "DataOffset";
        case PayloadEndForm::SignedPackage: return "DataOffset, padding";
        case PayloadEndForm::SignedUninstaller: return "padding, DataOffset, DataOffset";
        case PayloadEndForm::Unrecognised: return "unrecognised";
    }
    return "";
}

}  // namespace brindle
