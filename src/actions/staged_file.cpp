#include "actions/staged_file.h"

#include <algorithm>

#include "platform/win_error.h"

namespace brindle {

Status write_from_package(FileSystem& files, PackageReader& package, std::u16string_view target, uint64_t size,
                          std::span<uint8_t> buffer, uint64_t& left) {
    left = size;
    if (buffer.empty() && size != 0) return make_error("no transfer buffer", win_error::kInvalidParameter);
    const std::u16string staged = std::u16string(target) + std::u16string(kStagedSuffix);
    Status written = [&]() -> Status {
        BRINDLE_TRY(auto file, files.open(staged, FileAccess::Write, kShareNone, FileDisposition::CreateAlways));
        while (left != 0) {
            const size_t chunk = static_cast<size_t>(std::min<uint64_t>(buffer.size(), left));
            const std::span<uint8_t> part = buffer.first(chunk);
            BRINDLE_CHECK(package.Read(part, "N1 file content"));
            left -= chunk;
            BRINDLE_CHECK(file->write(part));
        }
        return file->flush();
    }();
    if (written) written = files.rename(staged, target, true);
    if (!written) (void)files.remove_file(staged);
    return written;
}

}  // namespace brindle
