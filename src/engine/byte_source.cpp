/*
 * Bounds-checked random reads: read_at measures every request against the size taken when the
 * source was built, and only then hands the range to a subclass's fill. The memory source copies
 * from a borrowed span. The file source seeks and reads in a loop until the range is full, so a
 * file that shrank afterwards shows up as an error rather than as short data.
 */
#include "engine/byte_source.h"

#include <algorithm>
#include <string>

#include "engine/pe_layout.h"

namespace brindle {

Status ByteSource::read_at(uint64_t offset, std::span<uint8_t> out, std::string_view what) {
    // Subtracting instead of adding keeps the test from wrapping: with size 100, offset 98 and 4
    // bytes, 4 > 2 refuses the read.
    if (offset > size_ || out.size() > size_ - offset) {
        return make_error(std::string(what) + ": " + std::to_string(out.size()) + " bytes at offset " +
                          pe::hex(offset) + " run past the end of the file (" + std::to_string(size_) + " bytes)");
    }
    if (out.empty()) return {};
    return fill(offset, out, what);
}

Status MemoryByteSource::fill(uint64_t offset, std::span<uint8_t> out, std::string_view) {
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
    return {};
}

Expected<FileByteSource> FileByteSource::open(File& file) {
    BRINDLE_TRY(const uint64_t size, file.size());
    return FileByteSource(file, size);
}

Status FileByteSource::fill(uint64_t offset, std::span<uint8_t> out, std::string_view what) {
    // Offsets above INT64_MAX cannot occur: read_at keeps them below the
    // file size, which the platform reports as a signed 64-bit number.
    BRINDLE_CHECK(file_->seek(static_cast<int64_t>(offset), SeekFrom::Begin));
    size_t done = 0;
    while (done < out.size()) {
        BRINDLE_TRY(const size_t got, file_->read(out.subspan(done)));
        if (got == 0) {
            return make_error(std::string(what) + ": the file ended at offset " + pe::hex(offset + done) +
                              " while it was read (it shrank to less than " + std::to_string(size()) + " bytes)");
        }
        done += got;
    }
    return {};
}

}  // namespace brindle
