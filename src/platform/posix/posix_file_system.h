#pragma once
// The file service on POSIX systems, with the Windows behaviour of the
// interface: paths resolved as posix_path.h describes, share modes as
// posix_share_lock.h describes, errno reported as Windows codes.
//
// The read-only attribute is a file without the owner's write permission;
// the backend itself refuses writing to and deleting such files (5), since
// the system would let a privileged user do both. Hidden, system and
// archive are not kept. Absolute paths start with "/" (or '\').

#include "platform/file_system.h"
#include "platform/posix/posix_name_cache.h"

namespace brindle {

class PosixFileSystem final : public FileSystem {
public:
    Expected<std::unique_ptr<File>> open(std::u16string_view path, FileAccess access, uint32_t share,
                                         FileDisposition disposition) override;
    Expected<uint32_t> attributes(std::u16string_view path) override;
    Status set_attributes(std::u16string_view path, uint32_t attributes) override;
    Status remove_file(std::u16string_view path) override;
    Status rename(std::u16string_view from, std::u16string_view to, bool replace_existing) override;
    Status create_folder(std::u16string_view path) override;
    Status remove_folder(std::u16string_view path) override;
    Expected<std::vector<FolderEntry>> list_folder(std::u16string_view path) override;
    Expected<std::u16string> current_folder() override;
    Status set_current_folder(std::u16string_view path) override;
    Status flush_folder(std::u16string_view path) override;
    Status flush_files(std::span<const std::u16string> paths) override;
    Status flush_folders(std::span<const std::u16string> paths) override;

private:
    // One syncfs for each file system the entries of `paths` lie on; the
    // entries must be regular files, or folders when `folders`.
    Status SyncVolumes(std::span<const std::u16string> paths, bool folders);

    FolderNameCache names_;
};

}  // namespace brindle
