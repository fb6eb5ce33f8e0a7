#pragma once
// The file service on POSIX systems, with the Windows behaviour of the
// interface: paths resolved as posix_path.h describes, share modes as
// posix_share_lock.h describes, errno reported as Windows codes.
//
// The read-only attribute is a file without the owner's write permission;
// the backend itself refuses writing to and deleting such files (5), since
// the system would let a privileged user do both. Hidden, system and
// archive are not kept. Absolute paths start with "/" (or '\').
//
// Every call acts relative to the folder that holds its entry, held open
// (posix_path.h); in a confined folder the levels are opened one by one,
// none through a link, and a link as the last name is never opened, listed,
// truncated or changed through. A new file is created with O_EXCL, so a
// name that appears between the look and the create is looked at again.

#include "platform/file_system.h"
#include "platform/posix/posix_name_cache.h"
#include "platform/posix/posix_path.h"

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
    Expected<std::unique_ptr<Folder>> open_folder(std::u16string_view path) override;
    void confine(std::u16string_view folder) override;
    void release(std::u16string_view folder) override;

private:
    Expected<NativePath> Resolve(std::u16string_view path, std::string_view action);

    // One syncfs for each file system the entries of `paths` lie on; the
    // entries must be regular files, or folders when `folders`.
    Status SyncVolumes(std::span<const std::u16string> paths, bool folders);

    FolderNameCache names_;
    ConfinedFolders confined_;
};

}  // namespace brindle
