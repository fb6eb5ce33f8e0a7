/*
 * Writes an uninstaller's frame with the free functions and then appends undo records to it with
 * UninstallerWriter. A record's bytes gather in pending_ and spill to the disk at recordsEnd_ once
 * they pass kPendingLimit. CommitRecord adds a fresh trailer, truncates, flushes and only then
 * rewrites the count, while AbortRecord puts back the old count, length and trailer. recordsEnd_
 * and undoCount_ change only on a successful commit, so they describe the last counted record.
 */
#include "engine/uninstaller_writer.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>

#include "base/bytes.h"
#include "base/text.h"
#include "platform/win_error.h"

namespace brindle {

namespace {

// The image and saved originals pass through buffers of this size; small
// record fields are gathered up to it before they reach the disk.
constexpr size_t kChunk = size_t{1} << 20;
// Bytes of an open record held in memory before Write spills them; a record that stays under this
// reaches the disk only in CommitRecord's single Drain.
constexpr size_t kPendingLimit = size_t{64} << 10;
// A data directory entry: a four-byte address and a four-byte size.
constexpr uint64_t kCertificateEntrySize = 8;

std::array<uint8_t, 4> le32(uint32_t value) {
    std::array<uint8_t, 4> bytes{};
    store_u32(bytes.data(), value);
    return bytes;
}

}  // namespace

std::vector<uint8_t> UninstallerTrailer::Bytes(uint64_t at) const {
    std::vector<uint8_t> bytes;
    if (after_certificate) {
        // Padding so that the first DataOffset ends on a multiple of 8: at 13, (8 - 17 % 8) % 8 =
        // 7 zeros, and 13 + 7 + 4 = 24.
        const uint64_t padding = (8 - (at + 4) % 8) % 8;
        bytes.assign(static_cast<size_t>(padding), 0);
        const auto offset = le32(data_offset);
        bytes.insert(bytes.end(), offset.begin(), offset.end());
    }
    const auto offset = le32(data_offset);
    bytes.insert(bytes.end(), offset.begin(), offset.end());
    return bytes;
}

Status write_program_image(File& out, ByteSource& package, uint32_t data_offset, uint64_t certificate_entry) {
    // Never larger than the image; with data_offset 0 the loop does not run and nothing is
    // written.
    std::vector<uint8_t> buffer(std::min<size_t>(kChunk, data_offset));
    for (uint64_t at = 0; at < data_offset;) {
        const size_t chunk = static_cast<size_t>(std::min<uint64_t>(buffer.size(), data_offset - at));
        const std::span<uint8_t> part(buffer.data(), chunk);
        BRINDLE_CHECK(package.read_at(at, part, "program image"));
        if (certificate_entry != 0) {
            // Zero the part of the entry that falls into this chunk.
            const uint64_t from = std::max(at, certificate_entry);
            // The entry and the chunk overlap in [from, to), which is empty when they do not; an
            // entry crossing a chunk boundary is zeroed half in each chunk.
            const uint64_t to = std::min(at + chunk, certificate_entry + kCertificateEntrySize);
            for (uint64_t i = from; i < to; ++i) part[static_cast<size_t>(i - at)] = 0;
        }
        BRINDLE_CHECK(out.write(part));
        at += chunk;
    }
    return {};
}

Status write_data_header(File& out, std::span<const UninstallerHeaderEntry> entries) {
    ByteWriter header;
    header.u32(static_cast<uint32_t>(entries.size()));
    for (const auto& entry : entries) {
        header.u8(static_cast<uint8_t>(entry.letter));
        header.u32(entry.number);
        header.bytes(entry.body);
    }
    return out.write(header.data());
}

UninstallerWriter::UninstallerWriter(std::unique_ptr<File> file, uint64_t count_field_pos, uint64_t records_end,
                                     uint32_t undo_count, UninstallerTrailer trailer)
    : file_(std::move(file)),
      countFieldPos_(count_field_pos),
      recordsEnd_(records_end),
      undoCount_(undo_count),
      trailer_(trailer) {}

// Errors are dropped here; a caller that needs them calls Close first.
UninstallerWriter::~UninstallerWriter() { (void)Close(); }

Status UninstallerWriter::BeginRecord(char letter, uint32_t number) {
    if (file_ == nullptr) return make_error("the uninstaller is closed", win_error::kInvalidHandle);
    if (recordOpen_) return make_error("an undo record is already being written", win_error::kInvalidParameter);
    // At least the record being begun must still fit in the count.
    if (undoCount_ == std::numeric_limits<uint32_t>::max()) {
        return make_error("the uninstaller cannot count more undo records", win_error::kInvalidParameter);
    }
    // Nothing touches the disk yet: letter and number wait in pending_, so aborting a record that
    // stays small needs no disk work.
    recordOpen_ = true;
    openRecords_ = 1;
    diskTouched_ = false;
    recordOnDisk_ = 0;
    pending_.clear();
    pending_.push_back(static_cast<uint8_t>(letter));
    const auto id = le32(number);
    pending_.insert(pending_.end(), id.begin(), id.end());
    return {};
}

Status UninstallerWriter::NextRecord(char letter, uint32_t number) {
    if (!recordOpen_) return make_error("no undo record is being written", win_error::kInvalidParameter);
    // Keeps undoCount_ + openRecords_ within uint32: with undoCount_ at max - 2, a second record
    // is accepted (sum max) and a third refused.
    if (openRecords_ >= std::numeric_limits<uint32_t>::max() - undoCount_) {
        return make_error("the uninstaller cannot count more undo records", win_error::kInvalidParameter);
    }
    ++openRecords_;
    const std::array<uint8_t, 1> identifier{static_cast<uint8_t>(letter)};
    BRINDLE_CHECK(Write(identifier));
    return WriteU32(number);
}

Status UninstallerWriter::Drain() {
    if (pending_.empty()) return {};
    // The record's first bytes go where the trailer begins; the count does
    // not cover them yet.
    diskTouched_ = true;
    // diskTouched_ is already set, so a write failing here still makes AbortRecord restore the
    // file.
    BRINDLE_CHECK(WriteAt(recordsEnd_ + recordOnDisk_, pending_));
    recordOnDisk_ += pending_.size();
    pending_.clear();
    return {};
}

Status UninstallerWriter::WriteAt(uint64_t position, std::span<const uint8_t> bytes) {
    if (position > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
        return make_error("uninstaller offset out of range", win_error::kInvalidParameter);
    }
    BRINDLE_TRY(const uint64_t at, file_->seek(static_cast<int64_t>(position), SeekFrom::Begin));
    (void)at;
    return file_->write(bytes);
}

Status UninstallerWriter::Write(std::span<const uint8_t> bytes) {
    if (!recordOpen_) return make_error("no undo record is being written", win_error::kInvalidParameter);
    // With 60 KiB pending, a 10 KiB write drains the 60 KiB and keeps the 10 KiB; a 100 KiB write
    // goes straight to disk after the drain, bypassing pending_.
    if (pending_.size() + bytes.size() > kPendingLimit) {
        // Any failure aborts the open record, so callers need not call AbortRecord themselves.
        if (Status drained = Drain(); !drained) {
            (void)AbortRecord();
            return drained;
        }
        if (bytes.size() > kPendingLimit) {
            diskTouched_ = true;
            if (Status written = WriteAt(recordsEnd_ + recordOnDisk_, bytes); !written) {
                (void)AbortRecord();
                return written;
            }
            recordOnDisk_ += bytes.size();
            return {};
        }
    }
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    return {};
}

Status UninstallerWriter::WriteU32(uint32_t value) { return Write(le32(value)); }

Status UninstallerWriter::CopyFrom(File& source, uint64_t size, std::u16string_view name) {
    const uint64_t onDiskBefore = recordOnDisk_;
    // At least one byte, so the buffer is not empty when size is 0.
    std::vector<uint8_t> buffer(static_cast<size_t>(std::min<uint64_t>(kChunk, std::max<uint64_t>(size, 1))));
    while (size != 0) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(buffer.size(), size));
        auto got = source.read(std::span<uint8_t>(buffer.data(), want));
        if (!got) {
            (void)AbortRecord();
            return std::move(got).error();
        }
        // A read of zero bytes before size is reached means the source ended early.
        if (*got == 0) {
            (void)AbortRecord();
            return make_error("\"" + utf16_to_utf8(name) + "\" ended before its size while it was saved",
                              win_error::kHandleEof);
        }
        BRINDLE_CHECK(Write(std::span<const uint8_t>(buffer.data(), *got)));
        size -= *got;
    }
    // What this call wrote is started on its way to the disk, and what the
    // record had before is waited for: the commit's flush then waits for
    // one call's bytes at most, however large the saved file (callers copy
    // a large one in several calls and keep their window alive between).
    if (recordOnDisk_ > onDiskBefore) {
        // With 3 MiB of the record already on disk and 1 MiB written by this call, the last 1 MiB
        // is started and the first 3 MiB waited for.
        file_->write_out(recordsEnd_ + onDiskBefore, recordOnDisk_ - onDiskBefore, false);
        if (onDiskBefore != 0) file_->write_out(recordsEnd_, onDiskBefore, true);
    }
    return {};
}

Status UninstallerWriter::WriteCount(uint32_t count) {
    BRINDLE_CHECK(WriteAt(countFieldPos_, le32(count)));
    return file_->flush();
}

Status UninstallerWriter::CommitRecord() {
    if (!recordOpen_) return make_error("no undo record is being written", win_error::kInvalidParameter);
    // Where the new trailer starts: after the last record, the part of this record on disk and the
    // part still pending.
    const uint64_t record_end = recordsEnd_ + recordOnDisk_ + pending_.size();
    const std::vector<uint8_t> trailer = trailer_.Bytes(record_end);
    // Record tail and trailer leave in one Drain; the trailer is at least four bytes, so Drain
    // always writes and marks the disk touched.
    pending_.insert(pending_.end(), trailer.begin(), trailer.end());
    Status written = Drain();
    if (written) {
        // A shorter trailer than before leaves stale bytes at the end.
        const auto size = file_->size();
        if (!size) {
            written = size.error();
        } else if (*size > record_end + trailer.size()) {
            written = file_->set_size(record_end + trailer.size());
        }
    }
    // Record and trailer become durable before WriteCount covers them; in the other order a crash
    // could leave a count covering bytes that never reached the disk.
    if (written) written = file_->flush();
    if (written) written = WriteCount(undoCount_ + openRecords_);
    if (!written) {
        (void)AbortRecord();
        return written;
    }
    // The new records end where their trailer begins, as recordsEnd_ did for the frame.
    recordsEnd_ = record_end;
    undoCount_ += openRecords_;
    openRecords_ = 0;
    recordOpen_ = false;
    diskTouched_ = false;
    pending_.clear();
    recordOnDisk_ = 0;
    return {};
}

Status UninstallerWriter::AbortRecord() {
    if (!recordOpen_) return {};
    // State is cleared before any disk work, so a failed restore still leaves no record open.
    recordOpen_ = false;
    openRecords_ = 0;
    pending_.clear();
    recordOnDisk_ = 0;
    if (!diskTouched_) return {};
    diskTouched_ = false;
    // Back to the state before BeginRecord: the old count (in case a failed
    // commit got that far), nothing after the last record but its trailer.
    // Truncating first frees the space the trailer needs on a full disk.
    BRINDLE_CHECK(WriteCount(undoCount_));
    BRINDLE_CHECK(file_->set_size(recordsEnd_));
    // Bytes depends only on the position, so this rewrites the trailer that stood here before
    // BeginRecord.
    BRINDLE_CHECK(WriteAt(recordsEnd_, trailer_.Bytes(recordsEnd_)));
    return file_->flush();
}

Status UninstallerWriter::Close() {
    if (file_ == nullptr) return {};
    // The abort's error is reported ahead of the flush's; the file is released either way, so
    // later calls see a closed writer.
    Status aborted = AbortRecord();
    Status flushed = file_->flush();
    file_.reset();
    if (!aborted) return aborted;
    return flushed;
}

}  // namespace brindle
