/*
 * Runs the check of a package file made before any run. It opens the file for reading, walks it
 * with the known body scanners, and then reads the "V1" mode byte and uninstall path straight from
 * the file at the body offset the walk recorded. The result is a PackageCheck whose damage text is
 * empty when the package may run. look_at_package places the first-look file check before all this
 * and turns each outcome into an exit status.
 */
#include "common/package_check.h"

#include <array>

#include "base/bytes.h"
#include "base/text.h"
#include "common/exit_codes.h"
#include "common/known_layouts.h"
#include "common/package_file_check.h"
#include "presentation/mod_description_record.h"

namespace brindle {

namespace {

// The "V1" entry, when the walk stepped over it whole.
const InspectedEntry* description_entry(const PackageInspection& inspection) {
    for (const InspectedEntry& entry : inspection.header) {
        // An entry counts only when the walk recorded a body size for it, and the first matching
        // entry is the one used.
        if (entry.id == PackageEntryId{mod_description::kLetter, mod_description::kNumber} && entry.body_size) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace

Expected<std::optional<uint8_t>> description_mode(ByteSource& source, const PackageInspection& inspection) {
    const InspectedEntry* entry = description_entry(inspection);
    // A package without a usable "V1" entry gets an empty mode, not an error.
    if (entry == nullptr) return std::optional<uint8_t>();
    std::array<uint8_t, 1> mode{};
    // One byte is read at the mode offset within the body, straight from the source.
    BRINDLE_CHECK(source.read_at(entry->body_offset + mod_description::kModeOffset, mode, "mode"));
    return std::optional<uint8_t>(mode[0]);
}

Expected<std::u16string> description_uninstall_path(ByteSource& source, const PackageInspection& inspection) {
    const InspectedEntry* entry = description_entry(inspection);
    if (entry == nullptr) return std::u16string();
    std::array<uint8_t, mod_description::kTextFieldSize> field{};
    BRINDLE_CHECK(source.read_at(entry->body_offset + mod_description::kUninstallPathOffset, field, "uninstall path"));
    ByteReader reader(field);
    // The whole fixed field is read as text, then converted from UTF-8 to UTF-16.
    BRINDLE_TRY(const std::string path, reader.fixed_text(field.size(), "uninstall path"));
    return utf8_to_utf16(path);
}

Expected<PackageCheck> check_package(FileSystem& files, std::u16string_view path) {
    // Read and write sharing lets the check open a file that another process still holds open for
    // writing.
    BRINDLE_TRY(auto file, files.open(path, FileAccess::Read, kShareRead | kShareWrite, FileDisposition::OpenExisting));
    BRINDLE_TRY(FileByteSource source, FileByteSource::open(*file));
    BRINDLE_TRY(const PackageInspection inspection, inspect_package(source, known_body_scanners()));

    PackageCheck check;
    // Mode and uninstall path are read before the damage test, so a damaged package still reports
    // them when its "V1" body was stepped over whole.
    BRINDLE_TRY(check.mode, description_mode(source, inspection));
    BRINDLE_TRY(check.uninstall_path, description_uninstall_path(source, inspection));
    // The walk's problem becomes the refusal text, and the end-of-payload test is skipped.
    if (inspection.walk == WalkResult::Damaged) {
        check.damage = inspection.problem;
        return check;
    }
    // An installer ends the way the packer ends it; one that does not was
    // cut short. An uninstaller may carry the start of an undo record past
    // its count (an installation stopped between writing the record and
    // counting it), which its run never reads.
    const bool installer = check.mode == mod_description::kModeInstaller;
    // Only an installer whose walk completed is tested for an intact payload end; an uninstaller,
    // or a walk that ended neither complete nor damaged, passes this test.
    if (installer && inspection.walk == WalkResult::Complete && !inspection.intact()) {
        check.damage = inspection.end->form == PayloadEndForm::Missing
                           ? "the payload end is missing: the file is cut short"
                           : "the payload does not end with DataOffset after its last record";
    }
    return check;
}

std::variant<PackageCheck, PackageRefusal> look_at_package(FileSystem& files, std::u16string_view path,
                                                           std::u16string_view shown, std::u16string_view what) {
    // A refusal from the first look is a usage error: the wrong file was named.
    if (auto refusal = package_file_refusal(files, path, shown, what)) {
        return PackageRefusal{exit_code::kUsage, std::move(*refusal)};
    }
    auto check = check_package(files, path);
    // A read failure gives kFailed and quotes the reader's message; a damage text gives kDamaged.
    if (!check) {
        return PackageRefusal{exit_code::kFailed, u"cannot read " + std::u16string(shown) + u": " +
                                                      utf8_to_utf16(check.error().message)};
    }
    if (!check->damage.empty()) {
        return PackageRefusal{exit_code::kDamaged, u"package damaged: " + utf8_to_utf16(check->damage)};
    }
    return std::move(*check);
}

}  // namespace brindle
