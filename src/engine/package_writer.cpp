/*
 * Builds a package in one forward pass. check_stub validates the stub image and finds the offset
 * of its 4-byte "FILE" value. write_package then truncates the output and copies the stub with
 * that value replaced by the stub's length. Next it writes the header entries and install records
 * through write_entries, and it closes with the data offset repeated. All output goes through one
 * PackageOutput, which gathers small writes and counts the position itself, so entry offsets need
 * no seeks. Each body is written through an EntryBody over that same output, which counts the
 * body's own bytes.
 */
#include "engine/package_writer.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <limits>

#include "base/bytes.h"
#include "base/text.h"
#include "engine/byte_source.h"
#include "engine/data_offset_resource.h"
#include "engine/pe_image.h"
#include "platform/win_error.h"

namespace brindle {

namespace {

// Files are streamed through a buffer of this size.
constexpr size_t kCopyChunk = size_t{1} << 20;
// Small writes (identifiers, counts, record fields) are gathered up to this
// size before they reach the file.
constexpr size_t kOutputBuffer = size_t{64} << 10;

// The context is prefixed and the error code is kept, e.g. "stub: " followed by the original
// message.
Error in_context(Error error, std::string_view context) {
    error.message = std::string(context) + ": " + error.message;
    return error;
}

std::array<uint8_t, 4> le32(uint32_t value) {
    std::array<uint8_t, 4> bytes{};
    store_u32(bytes.data(), value);
    return bytes;
}

// Sequential output to the package file with its position counted here,
// so the summary needs no seeks.
class PackageOutput {
public:
    // Reserving up front keeps the buffer from reallocating while it fills.
    explicit PackageOutput(File& file) : file_(file) { buffer_.reserve(kOutputBuffer); }

    // This is the file offset where the next byte will land. It is valid because write_package
    // truncates and seeks the file to 0 before the output is created.
    uint64_t position() const { return position_; }

    Status write(std::span<const uint8_t> bytes) {
        // Say 60 KiB is buffered and 10 KiB arrives: the 60 KiB are drained and the 10 KiB start a
        // new buffer. A write of 64 KiB or more skips the buffer entirely.
        if (buffer_.size() + bytes.size() > kOutputBuffer) {
            BRINDLE_CHECK(drain());
            if (bytes.size() >= kOutputBuffer) {
                BRINDLE_CHECK(file_.write(bytes));
                position_ += bytes.size();
                return {};
            }
        }
        buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
        position_ += bytes.size();
        return {};
    }

    Status write_u32(uint32_t value) { return write(le32(value)); }

    // Bytes still in the buffer are lost unless this runs. write_package calls it last.
    Status drain() {
        if (buffer_.empty()) return {};
        BRINDLE_CHECK(file_.write(buffer_));
        buffer_.clear();
        return {};
    }

private:
    File& file_;
    std::vector<uint8_t> buffer_;
    uint64_t position_ = 0;
};

// Counts only the body, so Placed::body_size leaves out the letter and number written before it.
class EntryBody final : public RecordBodyWriter {
public:
    explicit EntryBody(PackageOutput& out) : out_(out) {}

    Status write(std::span<const uint8_t> bytes) override {
        BRINDLE_CHECK(out_.write(bytes));
        written_ += bytes.size();
        return {};
    }
    uint64_t written() const override { return written_; }

private:
    PackageOutput& out_;
    uint64_t written_ = 0;
};

// Where the stub's "FILE" value lies, once the stub is known to be a bare
// program that can take a payload.
Expected<uint64_t> check_stub(std::span<const uint8_t> stub) {
    // DataOffset is a 32-bit field.
    if (stub.size() > std::numeric_limits<uint32_t>::max()) {
        return make_error("stub: " + std::to_string(stub.size()) + " bytes are more than a package's 32-bit "
                          "DataOffset can point past");
    }
    MemoryByteSource source(stub);
    auto image = read_pe_image(source);
    if (!image) return in_context(std::move(image).error(), "stub");
    // read_pe_image clears a certificate entry whose address is 0, so only a real table counts as
    // a signature here.
    if (image->certificates.size != 0) {
        return make_error("stub: the program is signed; pack an unsigned program and sign the package instead");
    }
    auto resource = find_data_offset_resource(source);
    if (!resource) return in_context(std::move(resource).error(), "stub");
    const uint32_t value = load_u32(&stub[resource->file_offset]);
    // 0 in a freshly built program; its own length in an image cut from a
    // package. Anything else is a package with its payload still attached.
    if (value != 0 && value != stub.size()) {
        // Take a 30000-byte stub: holding 0 or 30000 is accepted, while holding 45000 is refused.
        return make_error("stub: its \"FILE\" resource holds " + std::to_string(value) + ", not 0: it is a package " +
                          "(its program image is the first " + std::to_string(value) + " bytes), not a bare program");
    }
    // The offset of the value is returned, not the value, so write_package can replace those 4
    // bytes.
    return resource->file_offset;
}

Status write_entries(PackageOutput& out, std::span<const PackageEntry> entries, std::string_view kind,
                     std::vector<PackageSummary::Placed>& placed) {
    if (entries.size() > std::numeric_limits<uint32_t>::max()) {
        return make_error(std::string("too many ") + std::string(kind) + " entries for a 32-bit count");
    }
    // The count is written before the entries. Each entry is then placed as one letter byte, a
    // 32-bit number and its body.
    BRINDLE_CHECK(out.write_u32(static_cast<uint32_t>(entries.size())));
    placed.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const PackageEntry& entry = entries[i];
        assert(entry.write_body);
        const std::string context = std::string(kind) + " " + std::to_string(i) + " (" + entry_id_text(entry.id) + ")";
        // The offset is taken before the letter, which is what Placed::offset records.
        const uint64_t offset = out.position();
        const uint8_t letter = static_cast<uint8_t>(entry.id.letter);
        Status status = out.write({&letter, 1});
        if (status) status = out.write_u32(entry.id.number);
        EntryBody body(out);
        if (status) status = entry.write_body(body);
        // A failure at any of the three steps skips the rest and is returned prefixed with the
        // context, e.g. "record 3 (N5): ...".
        if (!status) return in_context(std::move(status).error(), context);
        placed.push_back({offset, body.written()});
    }
    return {};
}

}  // namespace

// {'N', 5} gives "N5".
std::string entry_id_text(PackageEntryId id) { return std::string(1, id.letter) + std::to_string(id.number); }

Status RecordBodyWriter::write_u32(uint32_t value) { return write(le32(value)); }

Status RecordBodyWriter::copy_from(File& source, uint64_t size, std::u16string_view name) {
    // The buffer is the smaller of size and 1 MiB, so small files allocate little. Size 0
    // allocates nothing and copies nothing.
    std::vector<uint8_t> chunk(static_cast<size_t>(std::min<uint64_t>(size, kCopyChunk)));
    uint64_t left = size;
    while (left > 0) {
        const auto want = static_cast<size_t>(std::min<uint64_t>(left, chunk.size()));
        BRINDLE_TRY(const size_t got, source.read(std::span(chunk).first(want)));
        // A short read is fine, but zero bytes ends the copy. With size 10, reads of 4 and then 0
        // give "ended after 4 of 10 bytes".
        if (got == 0) {
            return make_error("\"" + utf16_to_utf8(name) + "\" ended after " + std::to_string(size - left) + " of " +
                                  std::to_string(size) + " bytes",
                              win_error::kHandleEof);
        }
        BRINDLE_CHECK(write(std::span(chunk).first(got)));
        left -= got;
    }
    return {};
}

Expected<uint64_t> RecordBodyWriter::copy_file(FileSystem& fs, std::u16string_view path) {
    BRINDLE_TRY(const auto file, fs.open(path, FileAccess::Read, kShareRead, FileDisposition::OpenExisting));
    // Only the size taken here is copied: a file that grew has its tail left out, and a file that
    // shrank fails in copy_from.
    BRINDLE_TRY(const uint64_t size, file->size());
    BRINDLE_CHECK(copy_from(*file, size, path));
    return size;
}

Expected<PackageSummary> write_package(File& out, std::span<const uint8_t> stub,
                                       std::span<const PackageEntry> header,
                                       std::span<const PackageEntry> records) {
    // The stub is checked before out is touched, so a bad stub leaves the output file as it was.
    BRINDLE_TRY(const uint64_t resource_offset, check_stub(stub));
    PackageSummary summary;
    // This cast cannot truncate, since check_stub refused any stub longer than the 32-bit maximum.
    summary.data_offset = static_cast<uint32_t>(stub.size());

    // Truncating and seeking to 0 make PackageOutput's count, which starts at zero, equal the real
    // file offsets.
    BRINDLE_CHECK(out.set_size(0));
    BRINDLE_CHECK(out.seek(0, SeekFrom::Begin));
    PackageOutput output(out);

    // The image goes out as it is but for the 4 bytes of "FILE".
    const auto at = static_cast<size_t>(resource_offset);
    BRINDLE_CHECK(output.write(stub.first(at)));
    BRINDLE_CHECK(output.write_u32(summary.data_offset));
    BRINDLE_CHECK(output.write(stub.subspan(at + 4)));

    BRINDLE_CHECK(write_entries(output, header, "header entry", summary.header));
    BRINDLE_CHECK(write_entries(output, records, "record", summary.records));
    // The payload ends with the same DataOffset: a 30000-byte stub puts 30000 in the last 4 bytes.
    BRINDLE_CHECK(output.write_u32(summary.data_offset));
    BRINDLE_CHECK(output.drain());
    // This is read after drain, so it equals the number of bytes written to the file.
    summary.size = output.position();
    return summary;
}

}  // namespace brindle
