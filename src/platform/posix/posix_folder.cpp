/*
 * Carries out a held-open folder's calls relative to its descriptor, each taking a single name
 * rather than a path. Calls on an entry first look at it without following a link, through LookAt,
 * and then hand that look and the descriptor to the shared entry helpers, together with the
 * service's name cache. Opening a child folder refuses a link in its place and wraps the new
 * descriptor in another folder that shares the same cache.
 */
#include "platform/posix/posix_folder.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "base/path.h"
#include "base/text.h"
#include "platform/file_error.h"
#include "platform/posix/posix_entry.h"
#include "platform/posix/posix_errno.h"
#include "platform/posix/posix_path.h"
#include "platform/win_error.h"

namespace brindle {

// What LookAt found: the native name, the full path used in error reports, and the status; for a
// link, info holds the target's status when it could be read, while is_link still records that the
// entry itself is a link.
struct PosixFolder::Looked {
    std::string name;
    std::u16string path;
    struct stat info {};
    bool is_link = false;

    EntryAt At(int folder) const { return EntryAt{folder, name, path, info, is_link}; }
};

PosixFolder::PosixFolder(UniqueFd fd, std::u16string path, FolderNameCache& names)
    : Folder(std::move(path)), fd_(std::move(fd)), names_(names) {}

Expected<PosixFolder::Looked> PosixFolder::LookAt(std::string_view action, std::u16string_view name) const {
    Looked looked;
    looked.path = path_join(path(), name);
    // The full path is joined before the name is checked, so that even a rejected name is reported
    // with its full path.
    if (!is_single_name(name)) return file_error(action, looked.path, win_error::kInvalidName);
    looked.name = utf16_to_utf8(name);
    if (::fstatat(fd_.get(), looked.name.c_str(), &looked.info, AT_SYMLINK_NOFOLLOW) != 0)
        return file_error(action, looked.path, win_error_from_errno(errno));
    looked.is_link = S_ISLNK(looked.info.st_mode);
    struct stat target {};
    // A link whose target cannot be read keeps the link's own status; is_link stays true in both
    // cases, so the helpers can refuse it.
    if (looked.is_link && ::fstatat(fd_.get(), looked.name.c_str(), &target, 0) == 0) looked.info = target;
    return looked;
}

Expected<std::vector<FolderEntry>> PosixFolder::list() { return list_entries(fd_.get(), path()); }

Expected<std::unique_ptr<Folder>> PosixFolder::open_folder(std::u16string_view name) {
    constexpr std::string_view kAction = "open the folder";
    const std::u16string child = path_join(path(), name);
    if (!is_single_name(name)) return file_error(kAction, child, win_error::kInvalidName);
    const std::string native = utf16_to_utf8(name);
    // O_NOFOLLOW makes a link in place of the folder fail to open instead of being opened through.
    const int fd = ::openat(fd_.get(), native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // errno is saved before the extra fstatat can overwrite it; the look then reports a link
        // as refused, whatever errno the open gave.
        const int err = errno;
        struct stat own {};
        const bool looked = ::fstatat(fd_.get(), native.c_str(), &own, AT_SYMLINK_NOFOLLOW) == 0;
        if (looked && S_ISLNK(own.st_mode)) return link_refused(kAction, child, utf16_to_utf8(child));
        if (err == ENOTDIR) return file_error(kAction, child, win_error::kDirectory);
        if (err == ENOENT) return file_error(kAction, child, win_error::kPathNotFound);
        return file_error(kAction, child, win_error_from_errno(err));
    }
    return std::unique_ptr<Folder>(std::make_unique<PosixFolder>(UniqueFd(fd), child, names_));
}

Status PosixFolder::remove_file(std::u16string_view name) {
    BRINDLE_TRY(const Looked looked, LookAt("delete", name));
    return remove_file_at(looked.At(fd_.get()), names_);
}

Status PosixFolder::remove_folder(std::u16string_view name) {
    BRINDLE_TRY(const Looked looked, LookAt("remove the folder", name));
    return remove_folder_at(looked.At(fd_.get()), names_);
}

Status PosixFolder::set_attributes(std::u16string_view name, uint32_t attributes) {
    BRINDLE_TRY(const Looked looked, LookAt("set the attributes of", name));
    return set_attributes_at(looked.At(fd_.get()), attributes, false);
}

}  // namespace brindle
