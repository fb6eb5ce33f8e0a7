#pragma once
// Writing an uninstaller: a package of the ordinary layout whose program
// image is a copy of the running package's and whose install records are
// the undo records the actions append while they install.
//
//   program image     the first DataOffset bytes of the running package
//   HeaderCount       uint32
//   header entries    letter, number, the bytes the data record gave
//   undo-record count uint32, at CountFieldPos
//   undo records      letter, number, body of the undoing action
//   trailer           [zero bytes, DataOffset,] DataOffset
//
// The promise to the player: if the installer is killed at any moment, the
// uninstaller on disk undoes every change made so far. The ordering that
// keeps it:
//
//  1. The frame (image, header, count 0, trailer) is written to a temporary
//     file beside the uninstaller, flushed and renamed into place, so the
//     uninstaller's name never shows a half-written frame.
//  2. An undo record is written where the trailer begins, followed by a new
//     trailer, and flushed. The count still says N, and readers stop after
//     N records, so until the next step the file is the complete package
//     it was before, with a few bytes after its last record.
//  3. The count is rewritten as N + 1 (four bytes inside one sector) and
//     flushed. Only now does the record belong to the uninstaller.
//  4. Only after step 3 does the action make the change the record undoes.
//
// Several records may go through steps 2 and 3 together (NextRecord): the
// count then moves from N to N + k at once.
//
// A crash before step 3 leaves the old complete package and no change; a
// crash after it leaves a package whose last record undoes a change that
// may or may not have happened, so undo records must be harmless when their
// change never took place (restore the saved original, delete a file only
// if it is there). A failed write in step 2 or 3 puts the old trailer and
// count back and fails the step before its change is made.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "base/expected.h"
#include "engine/byte_source.h"
#include "platform/file_system.h"

namespace brindle {

struct UninstallerHeaderEntry {
    char letter = 'V';
    uint32_t number = 0;
    std::vector<uint8_t> body;  // exactly what the data record produced
};

// The end of an uninstaller. No reader uses it; it keeps the shape of the
// packages the packer writes. When the running package carries a
// certificate table, zero bytes pad the file so that a first DataOffset
// ends on a multiple of 8, and a second DataOffset follows.
struct UninstallerTrailer {
    uint32_t data_offset = 0;
    bool after_certificate = false;

    // The trailer's bytes when it starts at file offset `at`.
    std::vector<uint8_t> Bytes(uint64_t at) const;
};

// Copies the program image, the first `data_offset` bytes of `package`, to
// `out` at its position. When `certificate_entry` is not zero, the eight
// bytes of the certificate-table entry at that file offset are written as
// zeros: the uninstaller carries no certificate, and an entry pointing past
// its end would make it an invalid image.
Status write_program_image(File& out, ByteSource& package, uint32_t data_offset, uint64_t certificate_entry);
// HeaderCount and the entries, at `out`'s position.
Status write_data_header(File& out, std::span<const UninstallerHeaderEntry> entries);

class UninstallerWriter {
public:
    // Takes over the open uninstaller whose frame ends with the count field
    // at `count_field_pos` holding `undo_count`, `records_end` being where
    // the trailer begins.
    UninstallerWriter(std::unique_ptr<File> file, uint64_t count_field_pos, uint64_t records_end, uint32_t undo_count,
                      UninstallerTrailer trailer);
    ~UninstallerWriter();
    UninstallerWriter(const UninstallerWriter&) = delete;
    UninstallerWriter& operator=(const UninstallerWriter&) = delete;

    uint64_t CountFieldPos() const { return countFieldPos_; }
    uint32_t UndoCount() const { return undoCount_; }
    bool RecordOpen() const { return recordOpen_; }

    // One undo record at a time: Begin, any number of writes, then Commit
    // (durable, counted) or Abort (as if never begun).
    Status BeginRecord(char letter, uint32_t number);
    // Ends the open record and begins the next one, committed with it:
    // several records cost one commit, and none of them counts before all
    // of them do.
    Status NextRecord(char letter, uint32_t number);
    Status Write(std::span<const uint8_t> bytes);
    Status WriteU32(uint32_t value);
    // Streams exactly `size` bytes from `source`'s position; a source that
    // ends sooner is an error naming `name` (38).
    Status CopyFrom(File& source, uint64_t size, std::u16string_view name);
    Status CommitRecord();
    Status AbortRecord();

    // Aborts an open record, flushes and closes the file.
    Status Close();

private:
    Status Drain();
    Status WriteAt(uint64_t position, std::span<const uint8_t> bytes);
    Status WriteCount(uint32_t count);

    std::unique_ptr<File> file_;
    uint64_t countFieldPos_;
    uint64_t recordsEnd_;
    uint32_t undoCount_;
    UninstallerTrailer trailer_;

    bool recordOpen_ = false;
    // Records begun since BeginRecord, the open one included.
    uint32_t openRecords_ = 0;
    // The open record's bytes not yet on disk, and how many are.
    std::vector<uint8_t> pending_;
    uint64_t recordOnDisk_ = 0;
    // A write past the last complete record was attempted (and may have
    // left bytes there even when it failed).
    bool diskTouched_ = false;
};

}  // namespace brindle
