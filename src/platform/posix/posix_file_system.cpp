#include "platform/posix/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "base/path.h"
#include "base/text.h"
#include "platform/file_error.h"
#include "platform/native_file_system.h"
#include "platform/posix/posix_errno.h"
#include "platform/posix/posix_file.h"
#include "platform/posix/posix_path.h"
#include "platform/posix/posix_share_lock.h"
#include "platform/win_error.h"

namespace brindle {

namespace {

namespace code = win_error;

bool is_read_only(const struct stat& info) { return (info.st_mode & S_IWUSR) == 0; }

uint32_t attributes_of(const struct stat& info) {
    if (S_ISDIR(info.st_mode)) return file_attr::kDirectory;
    return file_attr::kArchive | (is_read_only(info) ? file_attr::kReadOnly : 0);
}

int open_retrying(const std::string& path, int flags) {
    int fd;
    do {
        fd = ::open(path.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Moves `from` to `to` unless `to` exists; 0 or an errno value (EEXIST when
// it exists).
int rename_no_replace(const std::string& from, const std::string& to, bool is_folder) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
    // File systems without RENAME_NOREPLACE: creating a hard link fails
    // when the target exists, which keeps the move atomic for files.
    if (!is_folder) {
        if (::link(from.c_str(), to.c_str()) == 0) {
            ::unlink(from.c_str());
            return 0;
        }
        if (errno == EEXIST) return EEXIST;
    }
    struct stat info {};
    if (::lstat(to.c_str(), &info) == 0) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// The last name of `path` as written, without trailing separators.
std::string given_name(std::u16string_view path) {
    return utf16_to_utf8(path_file_name(path_without_trailing_separator(path)));
}

}  // namespace

Expected<std::unique_ptr<File>> PosixFileSystem::open(std::u16string_view path, FileAccess access, uint32_t share,
                                                      FileDisposition disposition) {
    constexpr std::string_view kAction = "open";
    BRINDLE_TRY(NativePath at, resolve_path(path, kAction, names_));
    const bool read = (static_cast<uint32_t>(access) & static_cast<uint32_t>(FileAccess::Read)) != 0;
    const bool write = (static_cast<uint32_t>(access) & static_cast<uint32_t>(FileAccess::Write)) != 0;
    const bool truncate =
        disposition == FileDisposition::CreateAlways || disposition == FileDisposition::TruncateExisting;
    if (disposition == FileDisposition::TruncateExisting && !write)
        return file_error(kAction, path, code::kInvalidParameter);

    if (at.exists) {
        if (disposition == FileDisposition::CreateNew) return file_error(kAction, path, code::kFileExists);
        if (S_ISDIR(at.info.st_mode)) return file_error(kAction, path, code::kAccessDenied, kFolderNotFile);
        if (!S_ISREG(at.info.st_mode)) return file_error(kAction, path, code::kAccessDenied);
        if (is_read_only(at.info) && (write || truncate))
            return file_error(kAction, path, code::kAccessDenied, kReadOnlyFile);
    } else if (disposition == FileDisposition::OpenExisting || disposition == FileDisposition::TruncateExisting) {
        return file_error(kAction, path, code::kFileNotFound);
    }

    // Writers open read-write: the share locks need a readable descriptor.
    int flags = O_CLOEXEC | O_NOCTTY | (write || truncate ? O_RDWR : O_RDONLY);
    if (!at.exists) flags |= O_CREAT | (disposition == FileDisposition::CreateNew ? O_EXCL : 0);
    if (!at.exists) names_.Changing(at.path);
    int fd = open_retrying(at.path, flags);
    if (fd < 0 && errno == EACCES && !read) fd = open_retrying(at.path, (flags & ~O_RDWR) | O_WRONLY);
    if (fd >= 0 && !at.exists) names_.Added(at.path);
    if (fd < 0) {
        const int err = errno;
        uint32_t failure = win_error_from_errno(err);
        if (err == ENOENT && !at.exists) failure = code::kPathNotFound;
        return file_error(kAction, path, failure);
    }

    struct stat info {};
    uint32_t failure = code::kSuccess;
    std::string_view reason;
    if (::fstat(fd, &info) != 0) {
        failure = win_error_from_errno(errno);
    } else if (!S_ISREG(info.st_mode)) {
        failure = code::kAccessDenied;
        if (S_ISDIR(info.st_mode)) reason = kFolderNotFile;
    } else {
        failure = take_share_locks(fd, read, write, share);
    }
    // Truncating only after the share check leaves a file that is in use
    // intact, as Windows does.
    if (failure == code::kSuccess && truncate && info.st_size > 0 && ::ftruncate(fd, 0) != 0)
        failure = win_error_from_errno(errno);
    if (failure != code::kSuccess) {
        ::close(fd);
        return file_error(kAction, path, failure, reason);
    }
    return std::unique_ptr<File>(std::make_unique<PosixFile>(fd, std::u16string(path), read, write));
}

Expected<uint32_t> PosixFileSystem::attributes(std::u16string_view path) {
    constexpr std::string_view kAction = "read the attributes of";
    BRINDLE_TRY(NativePath at, resolve_path(path, kAction, names_));
    if (!at.exists) return file_error(kAction, path, code::kFileNotFound);
    return attributes_of(at.info) | (at.is_link ? file_attr::kReparsePoint : 0);
}

Status PosixFileSystem::set_attributes(std::u16string_view path, uint32_t attributes) {
    constexpr std::string_view kAction = "set the attributes of";
    BRINDLE_TRY(NativePath at, resolve_path(path, kAction, names_));
    if (!at.exists) return file_error(kAction, path, code::kFileNotFound);
    if (S_ISDIR(at.info.st_mode)) return {};
    const mode_t mode = at.info.st_mode & 07777;
    const mode_t wanted = (attributes & file_attr::kReadOnly) ? mode & ~mode_t{0222} : mode | S_IWUSR;
    if (wanted != mode && ::chmod(at.path.c_str(), wanted) != 0)
        return file_error(kAction, path, win_error_from_errno(errno));
    return {};
}

Status PosixFileSystem::remove_file(std::u16string_view path) {
    constexpr std::string_view kAction = "delete";
    BRINDLE_TRY(NativePath at, resolve_path(path, kAction, names_));
    if (!at.exists) return file_error(kAction, path, code::kFileNotFound);
    // As on Windows, deleting a link removes the link, never its target; a
    // link to a folder is removed as a folder.
    if (at.is_link && !S_ISDIR(at.info.st_mode)) {
        names_.Changing(at.path);
        if (::unlink(at.path.c_str()) != 0) return file_error(kAction, path, win_error_from_errno(errno));
        names_.Removed(at.path);
        return {};
    }
    if (S_ISDIR(at.info.st_mode)) return file_error(kAction, path, code::kAccessDenied, kFolderNotFile);
    if (is_read_only(at.info)) return file_error(kAction, path, code::kAccessDenied, kReadOnlyFile);
    if (S_ISREG(at.info.st_mode)) {
        if (uint32_t failure = check_delete_allowed(at.path)) return file_error(kAction, path, failure);
    }
    names_.Changing(at.path);
    if (::unlink(at.path.c_str()) != 0) return file_error(kAction, path, win_error_from_errno(errno));
    names_.Removed(at.path);
    return {};
}

Status PosixFileSystem::rename(std::u16string_view from, std::u16string_view to, bool replace_existing) {
    constexpr std::string_view kAction = "move";
    BRINDLE_TRY(NativePath source, resolve_path(from, kAction, names_));
    if (!source.exists) return file_error(kAction, from, code::kFileNotFound);
    BRINDLE_TRY(NativePath target, resolve_path(to, kAction, names_));
    const bool folder = S_ISDIR(source.info.st_mode);

    if (target.exists && target.path == source.path) {
        // The same entry: at most its case changes.
        const std::string name = given_name(to);
        const size_t name_start = source.path.rfind('/') + 1;  // 0 without a '/'
        const std::string old_name = source.path.substr(name_start);
        if (name == old_name || !equals_ignore_case(utf8_to_utf16(name), utf8_to_utf16(old_name))) return {};
        const std::string renamed = source.path.substr(0, name_start) + name;
        names_.Changing(source.path);
        if (::rename(source.path.c_str(), renamed.c_str()) != 0)
            return file_error(kAction, from, win_error_from_errno(errno));
        names_.Removed(source.path);
        names_.Added(renamed);
        return {};
    }
    if (!folder) {
        if (uint32_t failure = check_delete_allowed(source.path)) return file_error(kAction, from, failure);
    }

    names_.Changing(source.path);
    names_.Changing(target.path);
    int err = 0;
    if (target.exists) {
        if (!replace_existing) return file_error(kAction, to, code::kAlreadyExists);
        if (folder || S_ISDIR(target.info.st_mode) || is_read_only(target.info))
            return file_error(kAction, to, code::kAccessDenied);
        if (uint32_t failure = check_replace_allowed(target.path)) return file_error(kAction, to, failure);
        err = ::rename(source.path.c_str(), target.path.c_str()) == 0 ? 0 : errno;
    } else {
        err = rename_no_replace(source.path, target.path, folder);
    }
    if (err == 0) {
        names_.Removed(source.path);
        names_.Added(target.path);
    }
    switch (err) {
        case 0: return {};
        case EEXIST:
        case ENOTEMPTY: return file_error(kAction, to, code::kAlreadyExists);
        // A folder moved into itself; Windows finds it in use.
        case EINVAL: return file_error(kAction, from, code::kSharingViolation);
        case ENOENT: return file_error(kAction, to, code::kPathNotFound);
        default: return file_error(kAction, from, win_error_from_errno(err));
    }
}

Status PosixFileSystem::create_folder(std::u16string_view path) {
    constexpr std::string_view kAction = "create the folder";
    BRINDLE_TRY(NativePath at, resolve_path(path, kAction, names_));
    if (at.exists) return file_error(kAction, path, code::kAlreadyExists);
    names_.Changing(at.path);
    if (::mkdir(at.path.c_str(), 0777) != 0) {
        const uint32_t failure = errno == EEXIST   ? code::kAlreadyExists
                                 : errno == ENOENT ? code::kPathNotFound
                                                   : win_error_from_errno(errno);
        return file_error(kAction, path, failure);
    }
    names_.Added(at.path);
    return {};
}

Status PosixFileSystem::remove_folder(std::u16string_view path) {
    constexpr std::string_view kAction = "remove the folder";
    BRINDLE_TRY(NativePath at, resolve_path(path, kAction, names_));
    if (!at.exists) return file_error(kAction, path, code::kFileNotFound);
    if (!S_ISDIR(at.info.st_mode)) return file_error(kAction, path, code::kDirectory);
    names_.Changing(at.path);
    if (at.is_link) {
        // A link to a folder goes away as itself; the folder it names stays.
        if (::unlink(at.path.c_str()) != 0) return file_error(kAction, path, win_error_from_errno(errno));
        names_.Removed(at.path);
        return {};
    }
    if (::rmdir(at.path.c_str()) != 0) {
        const uint32_t failure =
            errno == ENOTEMPTY || errno == EEXIST ? code::kDirNotEmpty : win_error_from_errno(errno);
        return file_error(kAction, path, failure);
    }
    names_.Removed(at.path);
    return {};
}

Expected<std::vector<FolderEntry>> PosixFileSystem::list_folder(std::u16string_view path) {
    constexpr std::string_view kAction = "list the folder";
    BRINDLE_TRY(NativePath at, resolve_path(path, kAction, names_));
    if (!at.exists) return file_error(kAction, path, code::kPathNotFound);
    if (!S_ISDIR(at.info.st_mode)) return file_error(kAction, path, code::kDirectory);
    DIR* dir = ::opendir(at.path.c_str());
    if (!dir) return file_error(kAction, path, win_error_from_errno(errno));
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

Expected<std::u16string> PosixFileSystem::current_folder() {
    std::string buffer(256, '\0');
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size())) {
            buffer.resize(buffer.find('\0'));
            return utf8_to_utf16(buffer);
        }
        if (errno != ERANGE || buffer.size() >= (size_t{1} << 20))
            return file_error("read the current folder", u".", win_error_from_errno(errno));
        buffer.resize(buffer.size() * 2);
    }
}

Status PosixFileSystem::set_current_folder(std::u16string_view path) {
    constexpr std::string_view kAction = "change to the folder";
    BRINDLE_TRY(NativePath at, resolve_path(path, kAction, names_));
    if (!at.exists) return file_error(kAction, path, code::kFileNotFound);
    if (!S_ISDIR(at.info.st_mode)) return file_error(kAction, path, code::kDirectory);
    if (::chdir(at.path.c_str()) != 0) return file_error(kAction, path, win_error_from_errno(errno));
    return {};
}

Status PosixFileSystem::flush_folder(std::u16string_view path) {
    constexpr std::string_view kAction = "flush the folder";
    BRINDLE_TRY(NativePath at, resolve_path(path, kAction, names_));
    if (!at.exists) return file_error(kAction, path, code::kFileNotFound);
    if (!S_ISDIR(at.info.st_mode)) return file_error(kAction, path, code::kDirectory);
    const int fd = open_retrying(at.path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return file_error(kAction, path, win_error_from_errno(errno));
    int err = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    // Some file systems cannot sync a folder; their entries are as durable
    // as they get.
    if (err == EINVAL || err == EROFS || err == ENOTSUP) err = 0;
    if (err != 0) return file_error(kAction, path, win_error_from_errno(err));
    return {};
}

Status PosixFileSystem::flush_files(std::span<const std::u16string> paths) { return SyncVolumes(paths, false); }

Status PosixFileSystem::flush_folders(std::span<const std::u16string> paths) { return SyncVolumes(paths, true); }

Status PosixFileSystem::SyncVolumes(std::span<const std::u16string> paths, bool folders) {
    constexpr std::string_view kAction = "flush";
    // One syncfs per file system writes back everything dirty on it with a
    // single journal commit and cache flush, where an fsync per file would
    // pay for one each. It reports write-back errors of the whole file
    // system since it was opened; ours are among them.
    std::vector<dev_t> devices;
    std::vector<std::string> on_device;  // an entry on each device, to open
    for (const std::u16string& path : paths) {
        BRINDLE_TRY(NativePath at, resolve_path(path, kAction, names_));
        if (!at.exists) return file_error(kAction, path, code::kFileNotFound);
        if (folders ? !S_ISDIR(at.info.st_mode) : !S_ISREG(at.info.st_mode))
            return folders ? file_error(kAction, path, code::kDirectory)
                           : file_error(kAction, path, code::kAccessDenied,
                                        S_ISDIR(at.info.st_mode) ? kFolderNotFile : std::string_view());
        if (std::find(devices.begin(), devices.end(), at.info.st_dev) != devices.end()) continue;
        devices.push_back(at.info.st_dev);
        on_device.push_back(at.path);
    }
    for (const std::string& entry : on_device) {
        const int fd = open_retrying(entry, O_RDONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) return file_error(kAction, utf8_to_utf16(entry), win_error_from_errno(errno));
        const int err = ::syncfs(fd) == 0 ? 0 : errno;
        ::close(fd);
        if (err == ENOSYS) return folders ? FileSystem::flush_folders(paths) : FileSystem::flush_files(paths);
        if (err != 0) return file_error(kAction, utf8_to_utf16(entry), win_error_from_errno(err));
    }
    return {};
}

std::unique_ptr<FileSystem> make_native_file_system() { return std::make_unique<PosixFileSystem>(); }

}  // namespace brindle
