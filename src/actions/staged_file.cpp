#include "actions/staged_file.h"

#include <vector>

#include "base/path.h"
#include "platform/win_error.h"

namespace brindle {

namespace {
constexpr uint64_t kStartFlushSize = uint64_t{1} << 20;
}  // namespace

std::u16string staged_name(std::u16string_view target) {
    return std::u16string(target) + std::u16string(kStagedSuffix);
}

Status stage_from_package(FileSystem& files, PackageReader& package, std::u16string_view target, uint64_t size,
                          std::span<uint8_t> buffer, uint64_t& left) {
    left = size;
    if (buffer.empty() && size != 0) return make_error("no transfer buffer", win_error::kInvalidParameter);
    const std::u16string staged = staged_name(target);
    Status written = [&]() -> Status {
        BRINDLE_TRY(auto file, files.open(staged, FileAccess::Write, kShareNone, FileDisposition::CreateAlways));
        const uint64_t start = package.Position();
        Status copied = package.CopyTo(*file, size, buffer, "N1 file content");
        left = size - (package.Position() - start);
        // The group's flush comes later; the disk can start on a large file
        // now. Small ones are left to be written out together.
        if (copied && size >= kStartFlushSize) file->start_flush();
        return copied;
    }();
    if (!written) (void)files.remove_file(staged);
    return written;
}

Status publish_staged(FileSystem& files, std::span<const std::u16string> targets, size_t& published) {
    published = 0;
    std::vector<std::u16string> staged;
    staged.reserve(targets.size());
    for (const std::u16string& target : targets) staged.push_back(staged_name(target));
    BRINDLE_CHECK(files.flush_files(staged));
    for (; published < targets.size(); ++published) {
        BRINDLE_CHECK(files.rename(staged[published], targets[published], true));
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
