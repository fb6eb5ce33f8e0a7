#include "platform/posix/posix_entry.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "base/text.h"
#include "platform/file_error.h"
#include "platform/posix/posix_errno.h"
#include "platform/posix/posix_name_cache.h"
#include "platform/posix/posix_path.h"
#include "platform/posix/posix_share_lock.h"
#include "platform/win_error.h"

namespace brindle {

namespace code = win_error;

bool is_read_only(const struct stat& info) { return (info.st_mode & S_IWUSR) == 0; }

uint32_t attributes_of(const struct stat& info) {
    if (S_ISDIR(info.st_mode)) return file_attr::kDirectory;
    return file_attr::kArchive | (is_read_only(info) ? file_attr::kReadOnly : 0);
}

Status remove_file_at(const EntryAt& entry, FolderNameCache& names) {
    constexpr std::string_view kAction = "delete";
    const char* name = entry.name.c_str();
    // As on Windows, deleting a link removes the link, never its target; a
    // link to a folder is removed as a folder.
    if (!(entry.is_link && !S_ISDIR(entry.info.st_mode))) {
        if (S_ISDIR(entry.info.st_mode)) return file_error(kAction, entry.path, code::kAccessDenied, kFolderNotFile);
        if (is_read_only(entry.info)) return file_error(kAction, entry.path, code::kAccessDenied, kReadOnlyFile);
        if (S_ISREG(entry.info.st_mode)) {
            if (uint32_t failure = check_delete_allowed(entry.folder, entry.name))
                return file_error(kAction, entry.path, failure);
        }
    }
    names.Changing(entry.folder);
    if (::unlinkat(entry.folder, name, 0) != 0) return file_error(kAction, entry.path, win_error_from_errno(errno));
    names.Removed(entry.folder, entry.name);
    return {};
}

Status remove_folder_at(const EntryAt& entry, FolderNameCache& names) {
    constexpr std::string_view kAction = "remove the folder";
    if (!S_ISDIR(entry.info.st_mode)) return file_error(kAction, entry.path, code::kDirectory);
    names.Changing(entry.folder);
    // A link to a folder goes away as itself; the folder it names stays.
    // Neither call follows a link put in the entry's place meanwhile.
    if (::unlinkat(entry.folder, entry.name.c_str(), entry.is_link ? 0 : AT_REMOVEDIR) != 0) {
        const uint32_t failure =
            errno == ENOTEMPTY || errno == EEXIST ? code::kDirNotEmpty : win_error_from_errno(errno);
        return file_error(kAction, entry.path, failure);
    }
    names.Removed(entry.folder, entry.name);
    return {};
}

Status set_attributes_at(const EntryAt& entry, uint32_t attributes, bool follow_link) {
    constexpr std::string_view kAction = "set the attributes of";
    if (entry.is_link && !follow_link) return link_refused(kAction, entry.path, utf16_to_utf8(entry.path));
    if (S_ISDIR(entry.info.st_mode)) return {};
    const mode_t mode = entry.info.st_mode & 07777;
    const mode_t wanted = (attributes & file_attr::kReadOnly) ? mode & ~mode_t{0222} : mode | S_IWUSR;
    if (wanted == mode) return {};
    if (::fchmodat(entry.folder, entry.name.c_str(), wanted, follow_link ? 0 : AT_SYMLINK_NOFOLLOW) != 0) {
        const int err = errno;
        // A link put in the entry's place since it was looked at.
        if (!follow_link && (err == EOPNOTSUPP || err == ENOTSUP))
            return link_refused(kAction, entry.path, utf16_to_utf8(entry.path));
        return file_error(kAction, entry.path, win_error_from_errno(err));
    }
    return {};
}

Expected<std::vector<FolderEntry>> list_entries(int folder, std::u16string_view path) {
    constexpr std::string_view kAction = "list the folder";
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        const int err = errno;
        if (fd >= 0) ::close(fd);
        return file_error(kAction, path, win_error_from_errno(err));
    }
    std::vector<FolderEntry> entries;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) break;
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat own {};
        if (::fstatat(::dirfd(dir), entry->d_name, &own, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone since read
        const bool is_link = S_ISLNK(own.st_mode);
        struct stat info = own;
        // A link is listed with its target's kind; a dangling one as the link itself.
        if (is_link && ::fstatat(::dirfd(dir), entry->d_name, &info, 0) != 0) info = own;
        // Paths here take '\\' as a separator, as on Windows: an entry whose
        // name holds one cannot be named inside this folder. Listing it
        // would send the caller after another path; it is said instead.
        if (name.find('\\') != std::string_view::npos) {
            // The name lives in the folder stream: copy it before closing.
            const std::string held(name);
            ::closedir(dir);
            return file_error(kAction, path, code::kInvalidName,
                              "it holds \"" + held +
                                  "\", a name with a backslash, which cannot be named in a path here; rename it");
        }
        FolderEntry item;
        item.name = utf8_to_utf16(name);
        item.is_folder = S_ISDIR(info.st_mode);
        item.size = item.is_folder ? 0 : static_cast<uint64_t>(info.st_size);
        item.attributes = attributes_of(info) | (is_link ? file_attr::kReparsePoint : 0);
        entries.push_back(std::move(item));
    }
    const int err = errno;
    ::closedir(dir);
    if (err != 0) return file_error(kAction, path, win_error_from_errno(err));
    return entries;
}

}  // namespace brindle
