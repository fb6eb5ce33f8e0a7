#include "platform/file_system.h"

#include "platform/win_error.h"

namespace brindle {

Expected<uint64_t> File::copy_from(File&, uint64_t) {
    return make_error("copying between files is not supported here", win_error::kNotSupported);
}

Status FileSystem::flush_files(std::span<const std::u16string> paths) {
    for (const std::u16string& path : paths) {
        BRINDLE_TRY(auto file, open(path, FileAccess::Write, kShareRead, FileDisposition::OpenExisting));
        BRINDLE_CHECK(file->flush());
    }
    return {};
}

Status FileSystem::flush_folders(std::span<const std::u16string> paths) {
    for (const std::u16string& path : paths) BRINDLE_CHECK(flush_folder(path));
    return {};
}

}  // namespace brindle
