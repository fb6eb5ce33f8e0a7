/*
 * Writes the archive actions' undo records through the action manager. A restore record carries
 * each saved entry's header, with DataSize taken from the entry's size in the archive, followed by
 * its bytes streamed from the archive. A delete record carries only headers, each with DataSize 0.
 * save_archive_undo puts both kinds into one committed record sequence, and the two narrower
 * functions are its single-record cases.
 */
#include "actions/archive_undo.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "base/text.h"

namespace brindle {

namespace {

// The body of a restore record of `entries`, their data streamed from the
// archive as the directory on disk names it.
Status write_saved_entries(UndoRecord& record, ImgArchive& archive, std::span<const SavedArchiveEntry> entries) {
    ByteWriter head;
    head.u32(static_cast<uint32_t>(entries.size()));
    std::vector<std::vector<uint8_t>> headers;
    // All headers are encoded before the record gets any byte, so an entry too large for a uint32
    // or a field that does not fit refuses the whole record without a partial write.
    for (const SavedArchiveEntry& entry : entries) {
        if (entry.old.ByteSize() > std::numeric_limits<uint32_t>::max()) {
            return make_error("archive entry \"" + utf16_to_utf8(img_name_text(entry.old.Name)) +
                              "\" is too large to be saved in the uninstaller");
        }
        ArchiveEntryHeader as = entry.as;
        as.DataSize = static_cast<uint32_t>(entry.old.ByteSize());
        ByteWriter bytes;
        BRINDLE_CHECK(encode_archive_entry_header(bytes, as));
        headers.push_back(bytes.take());
    }
    BRINDLE_CHECK(record.Write(head.data()));
    for (size_t i = 0; i < entries.size(); ++i) {
        BRINDLE_CHECK(record.Write(headers[i]));
        // Each entry's data follows its own header and is read from where the archive's current
        // directory places it.
        BRINDLE_TRY(File* data, archive.SeekData(entries[i].old));
        BRINDLE_CHECK(record.CopyFrom(*data, entries[i].old.ByteSize(), archive.Path()));
    }
    return {};
}

// The body of a delete record of the entries `added` names.
Expected<std::vector<uint8_t>> additions_body(std::span<const ArchiveEntryHeader> added) {
    ByteWriter body;
    body.u32(static_cast<uint32_t>(added.size()));
    for (ArchiveEntryHeader as : added) {
        // Delete records ignore the size, so it is written as 0 whatever the caller passed.
        as.DataSize = 0;
        BRINDLE_CHECK(encode_archive_entry_header(body, as));
    }
    return body.take();
}

}  // namespace

Status save_archive_entries(TQXActionManager& manager, uint32_t restoreNumber, ImgArchive& archive,
                            std::span<const SavedArchiveEntry> entries) {
    // With no entries, save_archive_undo falls through to save_archive_additions with an empty
    // list, which writes nothing.
    return save_archive_undo(manager, restoreNumber, 0, archive, entries, {});
}

Status save_archive_additions(TQXActionManager& manager, uint32_t deleteNumber,
                              std::span<const ArchiveEntryHeader> added) {
    if (added.empty()) return {};
    BRINDLE_TRY(const auto body, additions_body(added));
    return manager.AppendUndoRecord('N', deleteNumber, body);
}

Status save_archive_undo(TQXActionManager& manager, uint32_t restoreNumber, uint32_t deleteNumber,
                         ImgArchive& archive, std::span<const SavedArchiveEntry> entries,
                         std::span<const ArchiveEntryHeader> added) {
    if (entries.empty()) return save_archive_additions(manager, deleteNumber, added);
    // The delete body is encoded before the restore record is begun, so a refused added header
    // fails before any record is open.
    std::vector<uint8_t> deletes;
    if (!added.empty()) {
        BRINDLE_TRY(auto body, additions_body(added));
        deletes = std::move(body);
    }
    BRINDLE_TRY(UndoRecord record, manager.BeginUndoRecord('N', restoreNumber));
    BRINDLE_CHECK(write_saved_entries(record, archive, entries));
    if (!added.empty()) {
        // Next starts the delete record inside the same sequence, so the single Commit covers both
        // records.
        BRINDLE_CHECK(record.Next('N', deleteNumber));
        BRINDLE_CHECK(record.Write(deletes));
    }
    return record.Commit();
}

}  // namespace brindle
