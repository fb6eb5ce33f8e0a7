/*
 * Walks each record body this build knows with a BodyCursor, stepping over variable parts by their
 * stored lengths and decoding fixed-size entry headers, so a body that runs short or holds a bad
 * field fails the walk. The presentation scanners ("V" entries) only step and decode; the
 * install-record scanners ("N" entries) also pass each entry's folder and path through
 * check_target, which confines the path and, when a RecordTargets list is given, appends the
 * confined form. known_body_scanners binds these functions to their entry ids and wraps the
 * target-taking ones in closures that hold the list pointer, so the list must still exist whenever
 * those scanners run.
 */
#include "common/known_layouts.h"

#include <array>

#include "actions/archive_record.h"
#include "actions/copy_record.h"
#include "actions/delete_record.h"
#include "actions/registry_action_record.h"
#include "actions/replace_string_record.h"
#include "actions/settings_record.h"
#include "base/bytes.h"
#include "base/text.h"
#include "engine/package_path.h"
#include "engine/package_reader.h"
#include "presentation/mod_description_record.h"
#include "presentation/model_choice_record.h"
#include "presentation/screenshot_record.h"
#include "presentation/xtag_record.h"

namespace brindle {

Status scan_mod_description(BodyCursor& body) {
    // The whole fixed block is read first, because the length of the description text that follows
    // it is stored inside the block.
    std::array<uint8_t, mod_description::kBlockSize> block{};
    BRINDLE_CHECK(body.read(block, "mod description"));
    // This length only decides how far to step over the text after the block; the text itself is
    // never decoded here.
    const uint32_t length = load_u32(block.data() + mod_description::kDescriptionLengthOffset);
    BRINDLE_CHECK(body.skip(length, "description"));
    // The fixed block alone decodes the text fields; the description text
    // itself may hold any bytes.
    store_u32(block.data() + mod_description::kDescriptionLengthOffset, 0);
    // The reader spans the block alone, so the decoder checks only the fixed fields; any decode
    // error is reported as a damaged package, keeping the decoder's message.
    ByteReader reader(block);
    if (auto decoded = ModDescriptionRecord::decode(reader); !decoded) {
        return package_damaged(std::move(decoded).error().message);
    }
    return {};
}

Status scan_screenshots(BodyCursor& body) {
    BRINDLE_TRY(const uint32_t count, body.u32("V2 picture count"));
    // The count is checked with the head size of one picture before any picture is read, so a
    // count the body cannot hold fails under the "V2 pictures" label instead of partway through
    // the loop.
    BRINDLE_CHECK(body.check_count(count, scrins::kHeadSize, "V2 pictures"));
    for (uint32_t i = 0; i < count; ++i) {
        // The format byte is read and discarded, so every format is stepped over the same way.
        BRINDLE_CHECK(body.u8("V2 picture format"));
        BRINDLE_TRY(const uint32_t size, body.u32("V2 picture size"));
        BRINDLE_CHECK(body.skip(size, "V2 picture data"));
    }
    return {};
}

Status scan_xtags(BodyCursor& body) {
    BRINDLE_TRY(const uint32_t count, body.u32("V3 tag count"));
    BRINDLE_CHECK(body.check_count(count, xtag::kHeadSize, "V3 tags"));
    for (uint32_t i = 0; i < count; ++i) {
        // The tag number and id are read only to step past them; their values are not checked.
        BRINDLE_CHECK(body.u32("V3 tag number"));
        BRINDLE_CHECK(body.u32("V3 tag id"));
        BRINDLE_TRY(const uint32_t length, body.u32("V3 tag value length"));
        BRINDLE_CHECK(body.skip(length, "V3 tag value"));
    }
    return {};
}

Status scan_model_choices(BodyCursor& body) {
    // The marker is read and not compared with anything.
    BRINDLE_CHECK(body.u32("V6 marker"));
    // The page count is 16-bit, unlike the other counts, and the loop still counts pages with a
    // 32-bit index.
    BRINDLE_TRY(const uint16_t pages, body.u16("V6 page count"));
    BRINDLE_CHECK(body.check_count(pages, model_choice::kPageHeadSize, "V6 pages"));
    for (uint32_t p = 0; p < pages; ++p) {
        BRINDLE_CHECK(body.u16("V6 page kind"));
        BRINDLE_TRY(const uint32_t pictures, body.u32("V6 picture count"));
        // The picture count comes before the caption but is checked only after the caption has
        // been skipped, so that check sees only what follows the caption.
        BRINDLE_TRY(const uint32_t caption, body.u32("V6 caption length"));
        BRINDLE_CHECK(body.skip(caption, "V6 caption"));
        BRINDLE_CHECK(body.check_count(pictures, model_choice::kPictureHeadSize, "V6 pictures"));
        for (uint32_t i = 0; i < pictures; ++i) {
            BRINDLE_CHECK(body.u32("V6 model id"));
            BRINDLE_TRY(const uint32_t picture, body.u32("V6 picture size"));
            BRINDLE_TRY(const uint32_t text, body.u32("V6 text size"));
            // Both sizes come first and the picture bytes come before the text bytes, so the two
            // skips must stay in this order.
            BRINDLE_CHECK(body.skip(picture, "V6 picture"));
            BRINDLE_CHECK(body.skip(text, "V6 text"));
        }
    }
    return {};
}

namespace {

// Confines `path` as the installer does before it touches it, and notes
// it. A refused path makes the package damaged: the installer would stop
// there.
Status check_target(RecordTargets* targets, PackageEntryId record, TargetUse use, std::string_view where,
                    uint32_t index, const std::u16string& folder, const std::u16string& path,
                    const std::u16string& entry = {}) {
    // The stored target is the confined path, not the path as written in the package.
    auto confined = confine_package_path(path);
    // A refused path gives a message naming the record and entry, for example "N1 entry 3: "
    // followed by the confinement error.
    if (!confined) {
        return package_damaged(std::string(where) + " entry " + std::to_string(index) + ": " +
                               confined.error().message);
    }
    // With no list, the path is only checked and nothing is collected.
    if (targets != nullptr) targets->push_back(RecordTarget{record, use, folder, std::move(*confined), entry});
    return {};
}

}  // namespace

Status scan_copy_record(BodyCursor& body, RecordTargets* targets) {
    BRINDLE_TRY(const uint32_t count, body.u32("N1 entry count"));
    // One fixed header per entry is the least an entry can take, which is the size the count is
    // checked against.
    BRINDLE_CHECK(body.check_count(count, copy_entry::kHeaderSize, "N1 entries"));
    std::array<uint8_t, copy_entry::kHeaderSize> header{};
    for (uint32_t i = 0; i < count; ++i) {
        // The same buffer is reused for each entry; every decode reads only the bytes just read
        // into it.
        BRINDLE_CHECK(body.read(header, "N1 entry"));
        ByteReader reader(header);
        BRINDLE_TRY(const CopyEntryHeader entry, decode_copy_entry_header(reader));
        // The path is checked before the entry's content is skipped, so a bad path is reported for
        // this entry even when its content would run past the end.
        BRINDLE_CHECK(check_target(targets, PackageEntryId{'N', 1}, TargetUse::Writes, "N1", i, entry.Name.EnVar,
                                   entry.Name.Path));
        // DataSize comes from the decoded header and is the number of content bytes that follow
        // it.
        BRINDLE_CHECK(body.skip(entry.DataSize, "N1 entry content"));
    }
    return {};
}

Status scan_delete_record(BodyCursor& body, RecordTargets* targets) {
    BRINDLE_TRY(const uint32_t count, body.u32("N2 entry count"));
    // A delete entry is only a fixed-size name block with no content, so the count is checked
    // against that size.
    BRINDLE_CHECK(body.check_count(count, file_entry::kNameSize, "N2 entries"));
    std::array<uint8_t, file_entry::kNameSize> bytes{};
    for (uint32_t i = 0; i < count; ++i) {
        BRINDLE_CHECK(body.read(bytes, "N2 entry"));
        ByteReader reader(bytes);
        BRINDLE_TRY(const DeleteEntry entry, decode_delete_entry(reader));
        BRINDLE_CHECK(
            check_target(targets, PackageEntryId{'N', 2}, TargetUse::Deletes, "N2", i, entry.EnVar, entry.Path));
    }
    return {};
}

namespace {

// Both archive records share the entry header; only "N3" has content.
Status scan_archive_record(BodyCursor& body, bool content, std::string_view id, RecordTargets* targets) {
    // The record id is joined into every label so that errors name "N3" or "N4".
    BRINDLE_TRY(const uint32_t count, body.u32(std::string(id) + " entry count"));
    BRINDLE_CHECK(body.check_count(count, archive_entry::kHeaderSize, std::string(id) + " entries"));
    std::array<uint8_t, archive_entry::kHeaderSize> header{};
    for (uint32_t i = 0; i < count; ++i) {
        BRINDLE_CHECK(body.read(header, std::string(id) + " entry"));
        ByteReader reader(header);
        BRINDLE_TRY(const ArchiveEntryHeader entry, decode_archive_entry_header(reader));
        // The flag chooses both the record number and the use: "N3" writes and "N4" deletes. The
        // archive path goes in as the path and the entry name as the entry.
        BRINDLE_CHECK(check_target(targets, PackageEntryId{'N', content ? 3u : 4u},
                                   content ? TargetUse::Writes : TargetUse::Deletes, id, i, entry.EnVar,
                                   entry.ArchivePath, entry.Name));
        // Only entries of "N3" carry content after their header; "N4" entries end with the header.
        if (content) BRINDLE_CHECK(body.skip(entry.DataSize, std::string(id) + " entry content"));
    }
    return {};
}

}  // namespace

Status scan_archive_install_record(BodyCursor& body, RecordTargets* targets) {
    return scan_archive_record(body, true, "N3", targets);
}
Status scan_archive_delete_record(BodyCursor& body, RecordTargets* targets) {
    return scan_archive_record(body, false, "N4", targets);
}

namespace {

// A count and that many entries of `size` bytes, each decoded by `decode`.
template <size_t Size, class Decode>
Status scan_fixed_entries(BodyCursor& body, std::string_view id, Decode decode) {
    BRINDLE_TRY(const uint32_t count, body.u32(std::string(id) + " entry count"));
    // Size serves both as the per-entry size for the count check and as the length of the buffer
    // each entry is read into.
    BRINDLE_CHECK(body.check_count(count, Size, std::string(id) + " entries"));
    std::array<uint8_t, Size> bytes{};
    for (uint32_t i = 0; i < count; ++i) {
        BRINDLE_CHECK(body.read(bytes, std::string(id) + " entry"));
        ByteReader reader(bytes);
        // The decoder gets the entry index so that any path it refuses is reported with that
        // index.
        BRINDLE_CHECK(decode(reader, i));
    }
    return {};
}

}  // namespace

Status scan_replace_string_record(BodyCursor& body, RecordTargets* targets) {
    // Each replace-string entry edits one file, confined below the folder its EnVar names.
    return scan_fixed_entries<replace_string_entry::kSize>(body, "N5", [targets](ByteReader& in, uint32_t i) -> Status {
        BRINDLE_TRY(const ReplaceStringEdit edit, decode_replace_string_edit(in));
        return check_target(targets, PackageEntryId{'N', 5}, TargetUse::Edits, "N5", i, edit.EnVar, edit.Path);
    });
}
Status scan_settings_record(BodyCursor& body, RecordTargets* targets) {
    return scan_fixed_entries<settings_entry::kSize>(body, "N6", [targets](ByteReader& in, uint32_t i) -> Status {
        BRINDLE_TRY(const SettingsEntry entry, decode_settings_entry(in));
        // Settings entries name no folder, so the target is passed with an empty folder, which
        // places it below the game folder.
        return check_target(targets, PackageEntryId{'N', 6}, TargetUse::Edits, "N6", i, {}, entry.Path);
    });
}
Status scan_registry_record(BodyCursor& body) {
    // Registry entries are decoded only to check them; they name no file path, so nothing is
    // collected and the index goes unused.
    return scan_fixed_entries<registry_entry::kSize>(body, "N7", [](ByteReader& in, uint32_t) -> Status {
        BRINDLE_CHECK(decode_registry_entry(in));
        return {};
    });
}

// The four "V" scanners take no targets and are added as they are.
BodyScanners known_body_scanners(RecordTargets* targets) {
    BodyScanners scanners;
    scanners.add(PackageEntryId{mod_description::kLetter, mod_description::kNumber}, scan_mod_description);
    scanners.add(PackageEntryId{scrins::kLetter, scrins::kNumber}, scan_screenshots);
    scanners.add(PackageEntryId{xtag::kLetter, xtag::kNumber}, scan_xtags);
    scanners.add(PackageEntryId{model_choice::kLetter, model_choice::kNumber}, scan_model_choices);
    // Turns a two-argument scanner into the one-argument form BodyScanners takes; each closure
    // copies the targets pointer.
    auto with = [targets](Status (*scan)(BodyCursor&, RecordTargets*)) {
        return [scan, targets](BodyCursor& body) { return scan(body, targets); };
    };
    scanners.add(PackageEntryId{'N', 1}, with(scan_copy_record));
    scanners.add(PackageEntryId{'N', 2}, with(scan_delete_record));
    scanners.add(PackageEntryId{'N', 3}, with(scan_archive_install_record));
    scanners.add(PackageEntryId{'N', 4}, with(scan_archive_delete_record));
    scanners.add(PackageEntryId{'N', 5}, with(scan_replace_string_record));
    scanners.add(PackageEntryId{'N', 6}, with(scan_settings_record));
    // "N7" is added without the wrapper because its scanner collects no targets.
    scanners.add(PackageEntryId{'N', 7}, scan_registry_record);
    return scanners;
}

}  // namespace brindle
