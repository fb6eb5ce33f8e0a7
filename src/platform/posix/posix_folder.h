#pragma once
// A folder of the POSIX file service, held open for a walk of its tree
// (see Folder in file_system.h): every call acts relative to the open
// folder, and none follows a link.

#include <memory>
#include <string>

#include "platform/file_system.h"
#include "platform/posix/posix_fd.h"

namespace brindle {

class FolderNameCache;

class PosixFolder final : public Folder {
public:
    // `fd` is the folder opened for reading; `names` is the service's
    // listing cache, which must outlive the folder.
    PosixFolder(UniqueFd fd, std::u16string path, FolderNameCache& names);

    Expected<std::vector<FolderEntry>> list() override;
    Expected<std::unique_ptr<Folder>> open_folder(std::u16string_view name) override;
    Status remove_file(std::u16string_view name) override;
    Status remove_folder(std::u16string_view name) override;
    Status set_attributes(std::u16string_view name, uint32_t attributes) override;

private:
    struct Looked;
    // The entry `name` as it is now, not following a link in its place.
    Expected<Looked> LookAt(std::string_view action, std::u16string_view name) const;

    UniqueFd fd_;
    FolderNameCache& names_;
};

}  // namespace brindle
