/*
 * Implements the native FileSystem on POSIX. Every method first resolves its path through Resolve,
 * which uses the shared name cache names_ and the confined folders confined_, into a NativePath
 * that names the entry relative to an open folder descriptor; it then acts with the *at calls on
 * that descriptor and name. Calls that add or remove names tell the cache Changing before the
 * change, and Added or Removed after it succeeds. In a confined folder, a link as the last name is
 * refused rather than followed, and opens there add O_NOFOLLOW. Errno values become Windows codes,
 * refined per operation.
 */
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
#include "platform/posix/posix_entry.h"
#include "platform/posix/posix_file.h"
#include "platform/posix/posix_folder.h"
#include "platform/posix/posix_path.h"
#include "platform/posix/posix_share_lock.h"
#include "platform/win_error.h"

namespace brindle {

namespace {

namespace code = win_error;

// It retries only on EINTR; mode 0666 matters only when O_CREAT is among the flags, and the
// process umask narrows it.
int openat_retrying(int folder, const std::string& name, int flags) {
    int fd;
    do {
        fd = ::openat(folder, name.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Whether two descriptors are of the same folder.
bool same_folder(int a, int b) {
    struct stat first {};
    struct stat second {};
    // Device and inode together identify one folder, whatever descriptors or paths reached it.
    return ::fstat(a, &first) == 0 && ::fstat(b, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// Moves `from` to `to` unless `to` exists; 0 or an errno value (EEXIST when
// it exists).
int rename_no_replace(const NativePath& from, const NativePath& to, bool is_folder) {
    const int from_folder = from.folder.get();
    const int to_folder = to.folder.get();
    // RENAME_NOREPLACE makes the existence check and the move a single step.
    if (::renameat2(from_folder, from.name.c_str(), to_folder, to.name.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // Only these errors mean that the flag is unsupported; any other, EEXIST among them, is the
    // answer itself.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
    // File systems without RENAME_NOREPLACE: creating a hard link fails
    // when the target exists, which keeps the move atomic for files.
    if (!is_folder) {
        // Once linked, both names exist, and unlinking the old one completes the move.
        if (::linkat(from_folder, from.name.c_str(), to_folder, to.name.c_str(), 0) == 0) {
            ::unlinkat(from_folder, from.name.c_str(), 0);
            return 0;
        }
        if (errno == EEXIST) return EEXIST;
    }
    // Folders cannot be hard-linked, so they, and files whose link failed for another reason, look
    // first and move with a plain renameat when nothing is there.
    struct stat info {};
    if (::fstatat(to_folder, to.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
    return ::renameat(from_folder, from.name.c_str(), to_folder, to.name.c_str()) == 0 ? 0 : errno;
}

// The last name of `path` as written, without trailing separators.
std::string given_name(std::u16string_view path) {
    return utf16_to_utf8(path_file_name(path_without_trailing_separator(path)));
}

// The EntryAt refers to the name and stat held in `at`, so it must not outlive that NativePath.
EntryAt entry_of(const NativePath& at, std::u16string_view path) {
    return EntryAt{at.folder.get(), at.name, path, at.info, at.is_link};
}

// The flag that keeps an open from following a link in the entry's place
// where none may be followed.
int no_follow(const NativePath& at) { return at.confined ? O_NOFOLLOW : 0; }

// A link as the last name of a confined path, which no call but a look and
// a removal may pass.
bool refused_link(const NativePath& at) { return at.confined && at.is_link; }

}  // namespace

Expected<NativePath> PosixFileSystem::Resolve(std::u16string_view path, std::string_view action) {
    return resolve_path(path, action, names_, confined_);
}

Expected<std::unique_ptr<File>> PosixFileSystem::open(std::u16string_view path, FileAccess access, uint32_t share,
                                                      FileDisposition disposition) {
    constexpr std::string_view kAction = "open";
    const bool read = (static_cast<uint32_t>(access) & static_cast<uint32_t>(FileAccess::Read)) != 0;
    const bool write = (static_cast<uint32_t>(access) & static_cast<uint32_t>(FileAccess::Write)) != 0;
    const bool truncate =
        disposition == FileDisposition::CreateAlways || disposition == FileDisposition::TruncateExisting;
    // Truncating needs write access; without it the call fails before anything is touched.
    if (disposition == FileDisposition::TruncateExisting && !write)
        return file_error(kAction, path, code::kInvalidParameter);

    // A new file is created only where nothing is (O_EXCL): a name that
    // appears between the look and the create, a link above all, is looked
    // at again as an existing one.
    for (int attempt = 0;; ++attempt) {
        // Each pass resolves the path afresh, so a name that appeared since the last pass is seen
        // as an existing one.
        BRINDLE_TRY(NativePath at, Resolve(path, kAction));
        if (at.exists) {
            if (disposition == FileDisposition::CreateNew) return file_error(kAction, path, code::kFileExists);
            // A link in a confined folder is refused before any open is tried.
            if (refused_link(at)) return link_refused(kAction, path, at.shown);
            if (S_ISDIR(at.info.st_mode)) return file_error(kAction, path, code::kAccessDenied, kFolderNotFile);
            if (!S_ISREG(at.info.st_mode)) return file_error(kAction, path, code::kAccessDenied);
            if (is_read_only(at.info) && (write || truncate))
                return file_error(kAction, path, code::kAccessDenied, kReadOnlyFile);
        } else if (disposition == FileDisposition::OpenExisting ||
                   disposition == FileDisposition::TruncateExisting) {
            return file_error(kAction, path, code::kFileNotFound);
        }

        // Writers open read-write: the share locks need a readable descriptor.
        int flags = O_CLOEXEC | O_NOCTTY | no_follow(at) | (write || truncate ? O_RDWR : O_RDONLY);
        if (!at.exists) flags |= O_CREAT | O_EXCL;
        const int folder = at.folder.get();
        if (!at.exists) names_.Changing(folder);
        int fd = openat_retrying(folder, at.name, flags);
        // A file this user may write but not read can still be opened write-only when read access
        // was not asked for.
        if (fd < 0 && errno == EACCES && !read) fd = openat_retrying(folder, at.name, (flags & ~O_RDWR) | O_WRONLY);
        if (fd < 0) {
            const int err = errno;
            // EEXIST on an O_EXCL create means a name appeared since the look: CreateNew fails
            // with file exists, and other dispositions go round again while attempt is below 3,
            // four passes in all.
            if (err == EEXIST && !at.exists) {
                if (disposition == FileDisposition::CreateNew) return file_error(kAction, path, code::kFileExists);
                if (attempt < 3) continue;
            }
            // With O_NOFOLLOW, a link in the last place fails with ELOOP, which is reported as a
            // refused link.
            if (err == ELOOP && at.confined) return link_refused(kAction, path, at.shown);
            uint32_t failure = win_error_from_errno(err);
            // ENOENT while creating means that a folder on the way is missing, so the code is path
            // not found.
            if (err == ENOENT && !at.exists) failure = code::kPathNotFound;
            return file_error(kAction, path, failure);
        }
        if (!at.exists) names_.Added(folder, at.name);

        struct stat info {};
        uint32_t failure = code::kSuccess;
        std::string_view reason;
        // The checks are repeated on the open descriptor, since the entry opened may differ from
        // the one looked at.
        if (::fstat(fd, &info) != 0) {
            failure = win_error_from_errno(errno);
        } else if (!S_ISREG(info.st_mode)) {
            failure = code::kAccessDenied;
            if (S_ISDIR(info.st_mode)) reason = kFolderNotFile;
        } else if (at.exists && is_read_only(info) && (write || truncate)) {
            failure = code::kAccessDenied;
            reason = kReadOnlyFile;
        } else {
            failure = take_share_locks(fd, read, write, share);
        }
        // Truncating only after the share check leaves a file that is in use
        // intact, as Windows does.
        if (failure == code::kSuccess && truncate && info.st_size > 0 && ::ftruncate(fd, 0) != 0)
            failure = win_error_from_errno(errno);
        // Any failure after the open closes the descriptor; a file this call created stays in
        // place.
        if (failure != code::kSuccess) {
            ::close(fd);
            return file_error(kAction, path, failure, reason);
        }
        // The PosixFile owns the descriptor from here on.
        return std::unique_ptr<File>(std::make_unique<PosixFile>(fd, std::u16string(path), read, write));
    }
}

Expected<uint32_t> PosixFileSystem::attributes(std::u16string_view path) {
    constexpr std::string_view kAction = "read the attributes of";
    BRINDLE_TRY(NativePath at, Resolve(path, kAction));
    if (!at.exists) return file_error(kAction, path, code::kFileNotFound);
    // A link also carries the reparse-point bit, on top of its target's attributes.
    return attributes_of(at.info) | (at.is_link ? file_attr::kReparsePoint : 0);
}

Status PosixFileSystem::set_attributes(std::u16string_view path, uint32_t attributes) {
    constexpr std::string_view kAction = "set the attributes of";
    BRINDLE_TRY(NativePath at, Resolve(path, kAction));
    if (!at.exists) return file_error(kAction, path, code::kFileNotFound);
    // Outside a confined folder a link's target is changed; inside one, the link is refused.
    return set_attributes_at(entry_of(at, path), attributes, !at.confined);
}

Status PosixFileSystem::remove_file(std::u16string_view path) {
    constexpr std::string_view kAction = "delete";
    BRINDLE_TRY(NativePath at, Resolve(path, kAction));
    if (!at.exists) return file_error(kAction, path, code::kFileNotFound);
    return remove_file_at(entry_of(at, path), names_);
}

Status PosixFileSystem::rename(std::u16string_view from, std::u16string_view to, bool replace_existing) {
    constexpr std::string_view kAction = "move";
    BRINDLE_TRY(NativePath source, Resolve(from, kAction));
    if (!source.exists) return file_error(kAction, from, code::kFileNotFound);
    BRINDLE_TRY(NativePath target, Resolve(to, kAction));
    const bool folder = S_ISDIR(source.info.st_mode);
    const int source_folder = source.folder.get();
    const int target_folder = target.folder.get();

    // The same name in the same folder means the target is the source itself, perhaps reached by a
    // name in another case.
    if (target.exists && target.name == source.name && same_folder(source_folder, target_folder)) {
        // The same entry: at most its case changes.
        const std::string name = given_name(to);
        // Example: moving "readme" to "README" renames it to the given case; moving it to "readme"
        // returns at once with nothing changed.
        if (name == source.name || !equals_ignore_case(utf8_to_utf16(name), utf8_to_utf16(source.name))) return {};
        names_.Changing(source_folder);
        if (::renameat(source_folder, source.name.c_str(), source_folder, name.c_str()) != 0)
            return file_error(kAction, from, win_error_from_errno(errno));
        names_.Removed(source_folder, source.name);
        names_.Added(source_folder, name);
        return {};
    }
    // A file is checked as for deletion, since the move takes it out of its folder; folders skip
    // this check.
    if (!folder) {
        if (uint32_t failure = check_delete_allowed(source_folder, source.name))
            return file_error(kAction, from, failure);
    }

    names_.Changing(source_folder);
    names_.Changing(target_folder);
    int err = 0;
    if (target.exists) {
        // An existing target without replace_existing fails before anything changes.
        if (!replace_existing) return file_error(kAction, to, code::kAlreadyExists);
        // A link in a confined folder is not written over either: what
        // leads out of the folder is refused, not replaced unseen.
        if (refused_link(target)) return link_refused(kAction, to, target.shown);
        // Only a file may replace a file: a folder on either side, or a read-only target, is
        // refused.
        if (folder || S_ISDIR(target.info.st_mode) || is_read_only(target.info))
            return file_error(kAction, to, code::kAccessDenied);
        if (uint32_t failure = check_replace_allowed(target_folder, target.name))
            return file_error(kAction, to, failure);
        // renameat puts the source over the target in one step.
        err = ::renameat(source_folder, source.name.c_str(), target_folder, target.name.c_str()) == 0 ? 0 : errno;
    } else {
        err = rename_no_replace(source, target, folder);
    }
    // The cache is updated only when the move succeeded.
    if (err == 0) {
        names_.Removed(source_folder, source.name);
        names_.Added(target_folder, target.name);
    }
    switch (err) {
        case 0: return {};
        case EEXIST:
        case ENOTEMPTY: return file_error(kAction, to, code::kAlreadyExists);
        // A folder moved into itself; Windows finds it in use.
        case EINVAL: return file_error(kAction, from, code::kSharingViolation);
        // ENOENT here means that the target's folder is missing, so the error names the target
        // path.
        case ENOENT: return file_error(kAction, to, code::kPathNotFound);
        default: return file_error(kAction, from, win_error_from_errno(err));
    }
}

Status PosixFileSystem::create_folder(std::u16string_view path) {
    constexpr std::string_view kAction = "create the folder";
    BRINDLE_TRY(NativePath at, Resolve(path, kAction));
    if (at.exists) return file_error(kAction, path, code::kAlreadyExists);
    const int folder = at.folder.get();
    names_.Changing(folder);
    // Mode 0777 is narrowed by the process umask.
    if (::mkdirat(folder, at.name.c_str(), 0777) != 0) {
        // EEXIST means a name appeared since the look; ENOENT means a folder on the way is
        // missing.
        const uint32_t failure = errno == EEXIST   ? code::kAlreadyExists
                                 : errno == ENOENT ? code::kPathNotFound
                                                   : win_error_from_errno(errno);
        return file_error(kAction, path, failure);
    }
    names_.Added(folder, at.name);
    return {};
}

Status PosixFileSystem::remove_folder(std::u16string_view path) {
    constexpr std::string_view kAction = "remove the folder";
    BRINDLE_TRY(NativePath at, Resolve(path, kAction));
    if (!at.exists) return file_error(kAction, path, code::kFileNotFound);
    return remove_folder_at(entry_of(at, path), names_);
}

Expected<std::vector<FolderEntry>> PosixFileSystem::list_folder(std::u16string_view path) {
    constexpr std::string_view kAction = "list the folder";
    BRINDLE_TRY(NativePath at, Resolve(path, kAction));
    if (!at.exists) return file_error(kAction, path, code::kPathNotFound);
    if (!S_ISDIR(at.info.st_mode)) return file_error(kAction, path, code::kDirectory);
    if (refused_link(at)) return link_refused(kAction, path, at.shown);
    // O_PATH only names the folder; list_entries opens "." through it to read the entries.
    const UniqueFd folder(openat_retrying(at.folder.get(), at.name, O_PATH | O_DIRECTORY | O_CLOEXEC | no_follow(at)));
    if (!folder.valid()) return file_error(kAction, path, win_error_from_errno(errno));
    return list_entries(folder.get(), path);
}

Expected<std::u16string> PosixFileSystem::current_folder() {
    // The buffer starts at 256 bytes and doubles on ERANGE; the last size tried is 1 MiB, after
    // which the error is returned.
    std::string buffer(256, '\0');
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size())) {
            // getcwd writes a NUL-terminated string, and the buffer is cut at the NUL.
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
    BRINDLE_TRY(NativePath at, Resolve(path, kAction));
    if (!at.exists) return file_error(kAction, path, code::kFileNotFound);
    if (!S_ISDIR(at.info.st_mode)) return file_error(kAction, path, code::kDirectory);
    if (refused_link(at)) return link_refused(kAction, path, at.shown);
    // Changing folder by descriptor uses the entry just resolved, without resolving the path text
    // again.
    const UniqueFd folder(openat_retrying(at.folder.get(), at.name, O_PATH | O_DIRECTORY | O_CLOEXEC | no_follow(at)));
    if (!folder.valid() || ::fchdir(folder.get()) != 0)
        return file_error(kAction, path, win_error_from_errno(errno));
    return {};
}

Status PosixFileSystem::flush_folder(std::u16string_view path) {
    constexpr std::string_view kAction = "flush the folder";
    BRINDLE_TRY(NativePath at, Resolve(path, kAction));
    if (!at.exists) return file_error(kAction, path, code::kFileNotFound);
    if (!S_ISDIR(at.info.st_mode)) return file_error(kAction, path, code::kDirectory);
    if (refused_link(at)) return link_refused(kAction, path, at.shown);
    // O_RDONLY rather than O_PATH, because fsync needs a descriptor opened for I/O.
    const UniqueFd folder(openat_retrying(at.folder.get(), at.name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | no_follow(at)));
    if (!folder.valid()) return file_error(kAction, path, win_error_from_errno(errno));
    int err = ::fsync(folder.get()) == 0 ? 0 : errno;
    // Some file systems cannot sync a folder; their entries are as durable
    // as they get.
    if (err == EINVAL || err == EROFS || err == ENOTSUP) err = 0;
    if (err != 0) return file_error(kAction, path, win_error_from_errno(err));
    return {};
}

// Files and folders share one routine; only the kind each path must have differs.
Status PosixFileSystem::flush_files(std::span<const std::u16string> paths) { return SyncVolumes(paths, false); }

Status PosixFileSystem::flush_folders(std::span<const std::u16string> paths) { return SyncVolumes(paths, true); }

Status PosixFileSystem::SyncVolumes(std::span<const std::u16string> paths, bool folders) {
    constexpr std::string_view kAction = "flush";
    // One syncfs per file system writes back everything dirty on it with a
    // single journal commit and cache flush, where an fsync per file would
    // pay for one each. It reports write-back errors of the whole file
    // system since it was opened; ours are among them.
    std::vector<dev_t> devices;
    std::vector<UniqueFd> on_device;  // an entry on each device, open
    std::vector<std::u16string_view> named;
    for (const std::u16string& path : paths) {
        BRINDLE_TRY(NativePath at, Resolve(path, kAction));
        if (!at.exists) return file_error(kAction, path, code::kFileNotFound);
        // Each path must be of the kind asked for: a folder for flush_folders, a regular file for
        // flush_files.
        if (folders ? !S_ISDIR(at.info.st_mode) : !S_ISREG(at.info.st_mode))
            return folders ? file_error(kAction, path, code::kDirectory)
                           : file_error(kAction, path, code::kAccessDenied,
                                        S_ISDIR(at.info.st_mode) ? kFolderNotFile : std::string_view());
        if (refused_link(at)) return link_refused(kAction, path, at.shown);
        // Only the first path on each device is opened. Example: three files on one file system
        // and one on another give two syncfs calls.
        if (std::find(devices.begin(), devices.end(), at.info.st_dev) != devices.end()) continue;
        UniqueFd entry(openat_retrying(at.folder.get(), at.name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | no_follow(at)));
        if (!entry.valid()) return file_error(kAction, path, win_error_from_errno(errno));
        devices.push_back(at.info.st_dev);
        on_device.push_back(std::move(entry));
        named.push_back(path);
    }
    for (size_t i = 0; i < on_device.size(); ++i) {
        const int err = ::syncfs(on_device[i].get()) == 0 ? 0 : errno;
        // Without syncfs, the whole list is handed to the FileSystem versions instead.
        if (err == ENOSYS) return folders ? FileSystem::flush_folders(paths) : FileSystem::flush_files(paths);
        // The error names the path that was opened for the device that failed.
        if (err != 0) return file_error(kAction, named[i], win_error_from_errno(err));
    }
    return {};
}

Expected<std::unique_ptr<Folder>> PosixFileSystem::open_folder(std::u16string_view path) {
    constexpr std::string_view kAction = "open the folder";
    BRINDLE_TRY(NativePath at, Resolve(path, kAction));
    if (!at.exists) return file_error(kAction, path, code::kPathNotFound);
    // A walk never starts through a link, confined or not: what it leads to
    // is not the tree that was named.
    if (at.is_link) return link_refused(kAction, path, at.shown);
    if (!S_ISDIR(at.info.st_mode)) return file_error(kAction, path, code::kDirectory);
    // O_NOFOLLOW is always set here, since a walk never starts through a link.
    UniqueFd folder(openat_retrying(at.folder.get(), at.name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.valid()) {
        const int err = errno;
        // ELOOP or ENOTDIR means the entry became a link or stopped being a folder since the look;
        // both are reported as a refused link.
        if (err == ELOOP || err == ENOTDIR) return link_refused(kAction, path, at.shown);
        return file_error(kAction, path, win_error_from_errno(err));
    }
    // The folder keeps the path without a trailing separator and shares names_ with this file
    // system.
    return std::unique_ptr<Folder>(std::make_unique<PosixFolder>(
        std::move(folder), std::u16string(path_without_trailing_separator(path)), names_));
}

// Resolve reads confined_ on every call, so confining a folder takes effect from the next call on.
void PosixFileSystem::confine(std::u16string_view folder) { confined_.Add(folder); }

void PosixFileSystem::release(std::u16string_view folder) { confined_.Remove(folder); }

std::unique_ptr<FileSystem> make_native_file_system() { return std::make_unique<PosixFileSystem>(); }

}  // namespace brindle
