#include "actions/staged_file.h"

#include <algorithm>
#include <vector>

#include "base/path.h"
#include "platform/win_error.h"

namespace brindle {

namespace {

// A large staged file is flushed whole this often while it is copied.
constexpr uint64_t kFlushEvery = uint64_t{32} << 20;
// Waiting for many small files: the caller hears from us at least this
// often.
constexpr size_t kFilesPerStep = 64;

// Waits, a slice at a time, until the data of the `staged` files is on its
// way out and written, so that the flush after it has next to nothing left
// to wait for. A file that cannot be opened is left to the flush, which
// reports it.
void wait_written_out(FileSystem& files, std::span<const std::u16string> staged, const BetweenSteps& between) {
    uint64_t waited = 0;
    size_t opened = 0;
    auto step = [&] {
        if (between) between();
        waited = 0;
        opened = 0;
    };
    for (const std::u16string& name : staged) {
        auto file = files.open(name, FileAccess::Read, kShareRead | kShareWrite, FileDisposition::OpenExisting);
        if (!file) continue;
        auto size = (*file)->size();
        if (!size) continue;
        for (uint64_t at = 0; at < *size; at += kWriteOutSlice) {
            const uint64_t slice = std::min(kWriteOutSlice, *size - at);
            (*file)->write_out(at, slice, true);
            waited += slice;
            if (waited >= kWriteOutSlice) step();
        }
        if (++opened >= kFilesPerStep) step();
    }
}

}  // namespace

std::u16string staged_name(std::u16string_view target) {
    return std::u16string(target) + std::u16string(kStagedSuffix);
}

bool holds_package_bytes(FileSystem& files, PackageReader& package, std::u16string_view target, uint64_t size) {
    auto file = files.open(target, FileAccess::Read, kShareRead | kShareWrite, FileDisposition::OpenExisting);
    if (!file) return false;
    auto actual = (*file)->size();
    if (!actual || *actual != size) return false;
    constexpr size_t kChunk = 64 * 1024;
    std::vector<uint8_t> expected(static_cast<size_t>(std::min<uint64_t>(size, kChunk)));
    std::vector<uint8_t> found(expected.size());
    for (uint64_t left = size; left > 0;) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(left, kChunk));
        if (!package.Read(std::span(expected).first(n), "N1 file content")) return false;
        size_t filled = 0;
        while (filled < n) {
            auto got = (*file)->read(std::span(found).subspan(filled, n - filled));
            if (!got || *got == 0) return false;
            filled += *got;
        }
        if (!std::equal(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(n), found.begin())) {
            return false;
        }
        left -= n;
    }
    return true;
}

Status stage_from_package(FileSystem& files, PackageReader& package, std::u16string_view target, uint64_t size,
                          std::span<uint8_t> buffer, uint64_t& left) {
    left = size;
    if (buffer.empty() && size != 0) return make_error("no transfer buffer", win_error::kInvalidParameter);
    const std::u16string staged = staged_name(target);
    Status written = [&]() -> Status {
        BRINDLE_TRY(auto file, files.open(staged, FileAccess::Write, kShareNone, FileDisposition::CreateAlways));
        const uint64_t start = package.Position();
        // Slice by slice, each started on its way to the disk once it is
        // copied and the one before it waited for: the disk works while
        // the copy goes on, and no later flush has a whole large file to
        // wait for at once.
        Status copied;
        for (uint64_t done = 0; copied && done < size;) {
            const uint64_t slice = std::min(kWriteOutSlice, size - done);
            copied = package.CopyTo(*file, slice, buffer, "N1 file content");
            if (!copied) break;
            file->write_out(done, slice, false);
            if (done != 0) file->write_out(done - kWriteOutSlice, kWriteOutSlice, true);
            done += slice;
            // Now and then the disk's own cache is emptied as well, so that
            // the group's flush does not wait for a gigabyte in it.
            if (done % kFlushEvery == 0 && done != size) copied = file->flush();
        }
        left = size - (package.Position() - start);
        return copied;
    }();
    if (!written) (void)files.remove_file(staged);
    return written;
}

Status publish_staged(FileSystem& files, std::span<const std::u16string> targets, size_t& published,
                      const BetweenSteps& between) {
    published = 0;
    std::vector<std::u16string> staged;
    staged.reserve(targets.size());
    for (const std::u16string& target : targets) staged.push_back(staged_name(target));
    wait_written_out(files, staged, between);
    if (between) between();
    BRINDLE_CHECK(files.flush_files(staged));
    if (between) between();
    // One at a time: a rename over a large file frees its blocks, which
    // takes a while of its own.
    while (published < targets.size()) {
        BRINDLE_CHECK(files.rename(staged[published], targets[published], true));
        ++published;
        if (between) between();
    }
    return {};
}

Status write_staged(FileSystem& files, std::u16string_view target, std::span<const uint8_t> data) {
    const std::u16string staged = staged_name(target);
    Status done = [&]() -> Status {
        // Closed before it moves: Windows cannot rename a file that is
        // open without kShareDelete.
        {
            BRINDLE_TRY(auto file, files.open(staged, FileAccess::Write, kShareNone, FileDisposition::CreateAlways));
            BRINDLE_CHECK(file->write(data));
            BRINDLE_CHECK(file->flush());
        }
        return files.rename(staged, target, true);
    }();
    if (!done) {
        (void)files.remove_file(staged);
        return done;
    }
    const std::u16string_view folder = path_parent(target);
    return files.flush_folder(folder.empty() ? u"." : folder);
}

Status write_from_package(FileSystem& files, PackageReader& package, std::u16string_view target, uint64_t size,
                          std::span<uint8_t> buffer, uint64_t& left) {
    BRINDLE_CHECK(stage_from_package(files, package, target, size, buffer, left));
    const std::u16string one(target);
    size_t published = 0;
    Status done = publish_staged(files, std::span(&one, 1), published);
    if (!done) (void)files.remove_file(staged_name(target));
    return done;
}

}  // namespace brindle
