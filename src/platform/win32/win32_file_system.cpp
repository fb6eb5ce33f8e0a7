/*
 * Implements the FileSystem interface with Win32 calls. Each operation converts the path to its
 * long form and asks confined_ whether the path lies below a confined folder. If it does, a
 * *_confined variant holds the levels above it with Win32HeldLevels and works through a handle
 * checked with is_last or is_at_last; otherwise the plain path-based Win32 function is called.
 * Errors carry the action text, the caller's path and the system's code. confine and release
 * change the confined set, so each call is checked against the folders confined at that moment.
 */
#include "platform/win32/win32_file_system.h"

#include <windows.h>

#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "platform/file_error.h"
#include "platform/native_file_system.h"
#include "platform/win32/win32_file.h"
#include "platform/win32/win32_long_path.h"
#include "platform/win_error.h"

namespace brindle {

namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide characters are UTF-16 units");

namespace code = win_error;

// Every path reaches the system in its long form (win32_long_path.h), so
// that depth is no limit.
std::wstring to_wide(std::u16string_view path) { return win32_long_path(path); }

// The current folder is the one exception: the system keeps it in the
// classic form.
std::wstring to_classic_wide(std::u16string_view path) {
    std::wstring wide(path.size(), L'\0');
    // Forward slashes become backslashes, and no long-path prefix is added.
    for (size_t i = 0; i < path.size(); ++i) wide[i] = path[i] == u'/' ? L'\\' : static_cast<wchar_t>(path[i]);
    return wide;
}

std::u16string from_wide(std::wstring_view text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.data()), text.size());
}

Error last_error(std::string_view action, std::u16string_view path) {
    return file_error(action, path, static_cast<uint32_t>(::GetLastError()));
}

// The last error of an operation on a file. A folder in the file's place
// is "access denied" too; the message says which.
Error file_operation_error(std::string_view action, std::u16string_view path) {
    const DWORD error = ::GetLastError();
    // Attributes are looked up only on access denied, to tell a folder in the file's place from
    // other denials.
    const DWORD found =
        error == ERROR_ACCESS_DENIED ? ::GetFileAttributesW(to_wide(path).c_str()) : INVALID_FILE_ATTRIBUTES;
    const bool folder = found != INVALID_FILE_ATTRIBUTES && (found & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return file_error(action, path, static_cast<uint32_t>(error), folder ? kFolderNotFile : std::string_view());
}

Status result(BOOL ok, std::string_view action, std::u16string_view path) {
    if (!ok) return last_error(action, path);
    return {};
}

DWORD creation_disposition(FileDisposition disposition) {
    switch (disposition) {
        case FileDisposition::CreateNew: return CREATE_NEW;
        case FileDisposition::CreateAlways: return CREATE_ALWAYS;
        case FileDisposition::OpenExisting: return OPEN_EXISTING;
        case FileDisposition::OpenAlways: return OPEN_ALWAYS;
        case FileDisposition::TruncateExisting: return TRUNCATE_EXISTING;
    }
    // Reached only for a value outside the enumeration.
    return OPEN_EXISTING;
}

}  // namespace

Expected<std::unique_ptr<File>> Win32FileSystem::open(std::u16string_view path, FileAccess access, uint32_t share,
                                                      FileDisposition disposition) {
    constexpr std::string_view kAction = "open";
    // Each access is tested as its own bit, so an access holding both gives read and write.
    const bool read = (static_cast<uint32_t>(access) & static_cast<uint32_t>(FileAccess::Read)) != 0;
    const bool write = (static_cast<uint32_t>(access) & static_cast<uint32_t>(FileAccess::Write)) != 0;
    // The system requires write access for truncating; say so the same way
    // on every system.
    if (disposition == FileDisposition::TruncateExisting && !write)
        return file_error(kAction, path, code::kInvalidParameter);
    const DWORD desired = (read ? GENERIC_READ : 0) | (write ? GENERIC_WRITE : 0);
    const DWORD share_mode = ((share & kShareRead) ? FILE_SHARE_READ : 0) |
                             ((share & kShareWrite) ? FILE_SHARE_WRITE : 0) |
                             ((share & kShareDelete) ? FILE_SHARE_DELETE : 0);
    const std::wstring wide = to_wide(path);
    // The confinement test and every later call use the same long form of the path.
    if (const auto where = confined_.find(wide)) return open_confined(*where, path, desired, share_mode, disposition);
    const HANDLE handle = ::CreateFileW(wide.c_str(), desired, share_mode, nullptr,
                                        creation_disposition(disposition), FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return file_operation_error(kAction, path);
    // Win32File takes ownership of the handle and closes it.
    return std::unique_ptr<File>(std::make_unique<Win32File>(handle, std::u16string(path)));
}

Expected<uint32_t> Win32FileSystem::attributes(std::u16string_view path) {
    const std::wstring wide = to_wide(path);
    if (const auto where = confined_.find(wide)) return attributes_confined(*where, path);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return last_error("read the attributes of", path);
    return static_cast<uint32_t>(attributes);
}

Status Win32FileSystem::set_attributes(std::u16string_view path, uint32_t attributes) {
    // Only these four bits can be set; any other bits given are dropped without an error.
    constexpr uint32_t kSettable =
        file_attr::kReadOnly | file_attr::kHidden | file_attr::kSystem | file_attr::kArchive;
    const std::wstring wide = to_wide(path);
    if (const auto where = confined_.find(wide)) return set_attributes_confined(*where, path, attributes & kSettable);
    DWORD wanted = attributes & kSettable;
    // All four bits clear is sent as FILE_ATTRIBUTE_NORMAL, because that value clears the others.
    if (wanted == 0) wanted = FILE_ATTRIBUTE_NORMAL;
    return result(::SetFileAttributesW(wide.c_str(), wanted), "set the attributes of", path);
}

Status Win32FileSystem::remove_file(std::u16string_view path) {
    const std::wstring wide = to_wide(path);
    if (const auto where = confined_.find(wide)) return remove_confined(*where, path, false);
    if (!::DeleteFileW(wide.c_str())) return file_operation_error("delete", path);
    return {};
}

Status Win32FileSystem::rename(std::u16string_view from, std::u16string_view to, bool replace_existing) {
    // If either end is confined, the whole move goes through the handle-based path.
    if (confined_.find(to_wide(from)) || confined_.find(to_wide(to)))
        return rename_confined(from, to, replace_existing);
    // MOVEFILE_WRITE_THROUGH makes the call return only once the move has been flushed to disk.
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace_existing ? MOVEFILE_REPLACE_EXISTING : 0);
    return result(::MoveFileExW(to_wide(from).c_str(), to_wide(to).c_str(), flags), "move", from);
}

Status Win32FileSystem::create_folder(std::u16string_view path) {
    const std::wstring wide = to_wide(path);
    if (const auto where = confined_.find(wide)) return create_folder_confined(*where, path);
    return result(::CreateDirectoryW(wide.c_str(), nullptr), "create the folder", path);
}

Status Win32FileSystem::remove_folder(std::u16string_view path) {
    const std::wstring wide = to_wide(path);
    if (const auto where = confined_.find(wide)) return remove_confined(*where, path, true);
    return result(::RemoveDirectoryW(wide.c_str()), "remove the folder", path);
}

Expected<std::vector<FolderEntry>> Win32FileSystem::list_folder(std::u16string_view path) {
    constexpr std::string_view kAction = "list the folder";
    const std::wstring folder = to_wide(path);
    if (const auto where = confined_.find(folder)) return list_folder_confined(*where, path);
    std::wstring pattern = folder;
    // For example, "\\?\C:\G" becomes the pattern "\\?\C:\G\*".
    if (!pattern.empty() && pattern.back() != L'\\') pattern += L'\\';
    pattern += L'*';

    std::vector<FolderEntry> entries;
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // Errors other than the not-found kinds are reported as the system gave them.
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND && error != ERROR_DIRECTORY)
            return file_error(kAction, path, static_cast<uint32_t>(error));
        // Tell an empty root folder (which lists nothing at all) from a
        // missing folder or a file, and report those as every backend does.
        const DWORD attributes = ::GetFileAttributesW(folder.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) return file_error(kAction, path, code::kPathNotFound);
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return file_error(kAction, path, code::kDirectory);
        return entries;
    }
    for (;;) {
        const std::wstring_view name = found.cFileName;
        // The "." and ".." entries are skipped, so only real children are listed.
        if (name != L"." && name != L"..") {
            FolderEntry entry;
            entry.name = from_wide(name);
            entry.is_folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            // The size is joined from its two 32-bit halves; folders report 0.
            entry.size = entry.is_folder ? 0 : (uint64_t{found.nFileSizeHigh} << 32) | found.nFileSizeLow;
            entry.attributes = found.dwFileAttributes;
            entries.push_back(std::move(entry));
        }
        if (!::FindNextFileW(search, &found)) break;
    }
    // The last error is read before FindClose can change it. ERROR_NO_MORE_FILES is the normal end
    // of the listing.
    const DWORD error = ::GetLastError();
    ::FindClose(search);
    if (error != ERROR_NO_MORE_FILES) return file_error(kAction, path, static_cast<uint32_t>(error));
    return entries;
}

Expected<std::u16string> Win32FileSystem::current_folder() {
    // Another thread may change the folder between the two calls: retry
    // until the buffer was large enough.
    std::wstring buffer;
    for (;;) {
        // With no buffer, the call returns the size needed including the terminator. When the
        // buffer is large enough, it returns the length without the terminator, so for a needed
        // size of 10 a length of 9 means it fit. A larger result means the folder changed in
        // between, and the loop asks again.
        const DWORD needed = ::GetCurrentDirectoryW(0, nullptr);
        if (needed == 0) return last_error("read the current folder", u".");
        buffer.assign(needed, L'\0');
        const DWORD length = ::GetCurrentDirectoryW(needed, buffer.data());
        if (length == 0) return last_error("read the current folder", u".");
        if (length < needed) {
            buffer.resize(length);
            return from_wide(buffer);
        }
    }
}

Status Win32FileSystem::set_current_folder(std::u16string_view path) {
    // Uses the classic form, not the long form the other calls use.
    return result(::SetCurrentDirectoryW(to_classic_wide(path).c_str()), "change to the folder", path);
}

Status Win32FileSystem::flush_folder(std::u16string_view path) {
    constexpr std::string_view kAction = "flush the folder";
    const std::wstring wide = to_wide(path);
    if (const auto where = confined_.find(wide)) return flush_folder_confined(*where, path);
    // Without confinement, flushing only confirms that the path exists and is a folder.
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return last_error(kAction, path);
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return file_error(kAction, path, code::kDirectory);
    return {};
}

// Each confine needs a matching release before the folder stops being checked.
void Win32FileSystem::confine(std::u16string_view folder) { confined_.add(folder); }

void Win32FileSystem::release(std::u16string_view folder) { confined_.remove(folder); }

namespace {

// The last name is opened itself, never what a link there leads to (on
// Windows; Wine follows Unix links, which the final-path checks catch).
constexpr DWORD kNoFollow = FILE_FLAG_OPEN_REPARSE_POINT;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

Error link_refused(std::string_view action, std::u16string_view path) {
    return file_error(action, path, kLinkRefused);
}

uint32_t attributes_of(HANDLE handle) {
    FILE_ATTRIBUTE_TAG_INFO tag{};
    // A tag that cannot be read yields 0, so callers treat the object as a file.
    if (!::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag)) return 0;
    return tag.FileAttributes;
}

// Removes what `handle` (opened with DELETE access) names, whatever name
// reaches it by now.
BOOL delete_by_handle(HANDLE handle) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    // Setting the delete disposition removes the entry when its last handle closes. For a
    // non-empty folder, the call fails.
    return ::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition);
}

class HandleCloser {
public:
    explicit HandleCloser(HANDLE handle) : handle_(handle) {}
    ~HandleCloser() {
        if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
    }
    HandleCloser(const HandleCloser&) = delete;
    HandleCloser& operator=(const HandleCloser&) = delete;
    // Hands the handle on and leaves INVALID_HANDLE_VALUE, so the destructor closes nothing.
    HANDLE release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }

private:
    HANDLE handle_;
};

FolderEntry entry_of(std::wstring_view name, uint32_t attributes, uint64_t size) {
    FolderEntry entry;
    entry.name = from_wide(name);
    entry.is_folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entry.size = entry.is_folder ? 0 : size;
    entry.attributes = attributes;
    return entry;
}

}  // namespace

Expected<std::unique_ptr<File>> Win32FileSystem::open_confined(const ConfinedPath& where, std::u16string_view path,
                                                               unsigned long desired, unsigned long share_mode,
                                                               FileDisposition disposition) {
    constexpr std::string_view kAction = "open";
    // The held levels stay open until this function returns, which covers the probe, the creation,
    // the open and the truncation below.
    BRINDLE_TRY(const Win32HeldLevels levels, Win32HeldLevels::open(where, kAction, path));
    const std::wstring wide = to_wide(path);
    // These dispositions may create the file, so the name is probed before anything can be made.
    const bool creates = disposition == FileDisposition::CreateNew || disposition == FileDisposition::CreateAlways ||
                         disposition == FileDisposition::OpenAlways;
    if (creates) {
        // Looked at before anything is made: a link in the file's place
        // is refused before a new file can appear where it leads.
        const HANDLE existing =
            ::CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES | SYNCHRONIZE, kShareAll, nullptr, OPEN_EXISTING,
                          kNoFollow, nullptr);
        if (existing != INVALID_HANDLE_VALUE) {
            const bool in_place = levels.is_last(existing);
            ::CloseHandle(existing);
            // A name taken, by a link or not, is no new file.
            if (disposition == FileDisposition::CreateNew) return file_error(kAction, path, ERROR_FILE_EXISTS);
            // For CreateAlways and OpenAlways, an existing name must be the last name itself, not
            // a link or a followed path.
            if (!in_place) return link_refused(kAction, path);
        } else if (::GetLastError() != ERROR_FILE_NOT_FOUND) {
            // Any failure other than "not found", for example access denied, ends the open.
            return file_operation_error(kAction, path);
        } else {
            // A new file, made with the right to remove it again should it
            // have appeared anywhere but here.
            const HANDLE made = ::CreateFileW(wide.c_str(), DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE, kShareAll,
                                              nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL | kNoFollow, nullptr);
            if (made == INVALID_HANDLE_VALUE) {
                // Made by someone else meanwhile: opened below and checked
                // like any existing file, unless it had to be new.
                if (::GetLastError() != ERROR_FILE_EXISTS || disposition == FileDisposition::CreateNew)
                    return file_operation_error(kAction, path);
            } else {
                const bool in_place = levels.is_last(made);
                // The removal is arranged before the handle closes, so a misplaced new file
                // disappears when it closes.
                if (!in_place) delete_by_handle(made);
                ::CloseHandle(made);
                if (!in_place) return link_refused(kAction, path);
            }
        }
    }
    // The file is opened as it is and checked before it is truncated.
    const HANDLE opened = ::CreateFileW(wide.c_str(), desired, share_mode, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL | kNoFollow, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return file_operation_error(kAction, path);
    HandleCloser owner(opened);
    // On refusal, `owner` closes the handle.
    if (!levels.is_last(opened)) return link_refused(kAction, path);
    if (disposition == FileDisposition::CreateAlways || disposition == FileDisposition::TruncateExisting) {
        LARGE_INTEGER start{};
        // Truncating is done by hand: the pointer goes to offset 0 and the end of the file is set
        // there.
        if (!::SetFilePointerEx(opened, start, nullptr, FILE_BEGIN) || !::SetEndOfFile(opened))
            return last_error(kAction, path);
    }
    // Ownership passes from `owner` to the Win32File, so the handle is not closed here.
    return std::unique_ptr<File>(std::make_unique<Win32File>(owner.release(), std::u16string(path)));
}

Expected<uint32_t> Win32FileSystem::attributes_confined(const ConfinedPath& where, std::u16string_view path) {
    constexpr std::string_view kAction = "read the attributes of";
    BRINDLE_TRY(const Win32HeldLevels levels, Win32HeldLevels::open(where, kAction, path));
    // A link as the last name is reported as one, not followed.
    const DWORD attributes = ::GetFileAttributesW(to_wide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return last_error(kAction, path);
    return static_cast<uint32_t>(attributes);
}

Status Win32FileSystem::set_attributes_confined(const ConfinedPath& where, std::u16string_view path,
                                                uint32_t attributes) {
    constexpr std::string_view kAction = "set the attributes of";
    BRINDLE_TRY(const Win32HeldLevels levels, Win32HeldLevels::open(where, kAction, path));
    constexpr DWORD kAccess = FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE;
    // FILE_FLAG_BACKUP_SEMANTICS lets a folder be opened here as well as a file.
    const HANDLE opened = ::CreateFileW(to_wide(path).c_str(), kAccess,
                                      kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | kNoFollow,
                                      nullptr);
    if (opened == INVALID_HANDLE_VALUE) return last_error(kAction, path);
    HandleCloser owner(opened);
    if (!levels.is_last(opened)) return link_refused(kAction, path);
    // Zero times leave the times as they are.
    FILE_BASIC_INFO info{};
    // No bits set is sent as FILE_ATTRIBUTE_NORMAL, as the unconfined path does.
    info.FileAttributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
    return result(::SetFileInformationByHandle(opened, FileBasicInfo, &info, sizeof info), kAction, path);
}

Status Win32FileSystem::remove_confined(const ConfinedPath& where, std::u16string_view path, bool folder) {
    const std::string_view action = folder ? "remove the folder" : "delete";
    BRINDLE_TRY(const Win32HeldLevels levels, Win32HeldLevels::open(where, action, path));
    const HANDLE opened = ::CreateFileW(to_wide(path).c_str(), DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE, kShareAll,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | kNoFollow, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return last_error(action, path);
    HandleCloser owner(opened);
    // A link goes by itself where the system opens it itself; where it was
    // followed (Wine), removing would remove what it leads to.
    if (!levels.is_at_last(opened)) return link_refused(action, path);
    // Each wrong kind gives the error the unconfined calls give: a folder named as a file is
    // access denied with kFolderNotFile, and a file named as a folder is ERROR_DIRECTORY.
    const bool is_folder = (attributes_of(opened) & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (!folder && is_folder) return file_error(action, path, ERROR_ACCESS_DENIED, kFolderNotFile);
    if (folder && !is_folder) return file_error(action, path, ERROR_DIRECTORY);
    // The entry goes once `owner` closes the last handle on return.
    return result(delete_by_handle(opened), action, path);
}

Status Win32FileSystem::rename_confined(std::u16string_view from, std::u16string_view to, bool replace_existing) {
    constexpr std::string_view kAction = "move";
    const std::wstring source = to_wide(from);
    const std::wstring target = to_wide(to);
    // Optional, because only one of the two ends may be confined.
    std::optional<Win32HeldLevels> source_levels;
    if (const auto where = confined_.find(source)) {
        BRINDLE_TRY(Win32HeldLevels levels, Win32HeldLevels::open(*where, kAction, from));
        source_levels.emplace(std::move(levels));
    }
    const HANDLE opened = ::CreateFileW(source.c_str(), DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE, kShareAll, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | kNoFollow, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return last_error(kAction, from);
    HandleCloser owner(opened);
    // is_at_last, so a link opened itself at the last name may be moved as an entry.
    if (source_levels && !source_levels->is_at_last(opened)) return link_refused(kAction, from);
    std::optional<Win32HeldLevels> target_levels;
    if (const auto where = confined_.find(target)) {
        // Holding the target's levels keeps its parent folders in place during the rename. Errors
        // name the source path, as the other move errors do.
        BRINDLE_TRY(Win32HeldLevels levels, Win32HeldLevels::open(*where, kAction, from));
        target_levels.emplace(std::move(levels));
    }
    // The held entry itself moves, whatever its old name leads to by now.
    // The call takes the target's NT form.
    if (!target.starts_with(L"\\\\?\\") && !target.starts_with(L"\\\\.\\"))
        return file_error(kAction, from, ERROR_INVALID_NAME);
    const std::wstring nt_target = L"\\??\\" + target.substr(4);
    const size_t name_bytes = nt_target.size() * sizeof(wchar_t);
    // FILE_RENAME_INFO ends in a one-character name array, so the buffer is the header plus the
    // name's bytes. The length is counted in bytes and needs no terminator.
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + name_bytes);
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = replace_existing ? TRUE : FALSE;
    // With no root handle, the name is taken as a full NT path.
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(name_bytes);
    std::memcpy(info->FileName, nt_target.data(), name_bytes);
    return result(::SetFileInformationByHandle(opened, FileRenameInfo, info, static_cast<DWORD>(buffer.size())),
                  kAction, from);
}

Status Win32FileSystem::create_folder_confined(const ConfinedPath& where, std::u16string_view path) {
    constexpr std::string_view kAction = "create the folder";
    BRINDLE_TRY(const Win32HeldLevels levels, Win32HeldLevels::open(where, kAction, path));
    // Only the parents are checked: CreateDirectoryW fails on a name that already exists, a link
    // included.
    return result(::CreateDirectoryW(to_wide(path).c_str(), nullptr), kAction, path);
}

namespace {

// A folder of a confined path, opened itself and checked; errors as the
// listing reports them.
Expected<HANDLE> open_confined_folder(const Win32HeldLevels& levels, const std::wstring& wide, DWORD access,
                                      std::string_view action, std::u16string_view path) {
    // Without delete sharing, the folder cannot be renamed or removed while this handle is held.
    const HANDLE folder = ::CreateFileW(wide.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | kNoFollow, nullptr);
    if (folder == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // A missing folder is reported as path not found, as the unconfined listing does.
        return file_error(action, path, error == ERROR_FILE_NOT_FOUND ? code::kPathNotFound : error);
    }
    // A folder that is a link, or reached through one, is refused.
    if (!levels.is_last(folder)) {
        ::CloseHandle(folder);
        return link_refused(action, path);
    }
    if ((attributes_of(folder) & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        ::CloseHandle(folder);
        return file_error(action, path, code::kDirectory);
    }
    return folder;
}

}  // namespace

Expected<std::vector<FolderEntry>> Win32FileSystem::list_folder_confined(const ConfinedPath& where,
                                                                         std::u16string_view path) {
    constexpr std::string_view kAction = "list the folder";
    BRINDLE_TRY(const Win32HeldLevels levels, Win32HeldLevels::open(where, kAction, path));
    BRINDLE_TRY(const HANDLE folder,
                open_confined_folder(levels, to_wide(path), FILE_LIST_DIRECTORY | SYNCHRONIZE, kAction, path));
    HandleCloser owner(folder);
    // Listed through the handle: the entries are those of the folder
    // checked above, whatever its name leads to by now.
    std::vector<FolderEntry> entries;
    alignas(LONGLONG) std::vector<unsigned char> buffer(64 * 1024);
    // The restart class starts the scan from the beginning. Later calls use the continuing class,
    // and ERROR_NO_MORE_FILES ends the scan.
    FILE_INFO_BY_HANDLE_CLASS next = FileIdBothDirectoryRestartInfo;
    for (;;) {
        if (!::GetFileInformationByHandleEx(folder, next, buffer.data(), static_cast<DWORD>(buffer.size()))) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_NO_MORE_FILES) break;
            return file_error(kAction, path, error);
        }
        next = FileIdBothDirectoryInfo;
        size_t offset = 0;
        for (;;) {
            // Entries in a buffer are chained by NextEntryOffset; zero marks the last entry in
            // that buffer.
            const auto* found = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer.data() + offset);
            // FileNameLength is in bytes and the name has no terminator.
            const std::wstring_view name(found->FileName, found->FileNameLength / sizeof(wchar_t));
            if (name != L"." && name != L"..")
                entries.push_back(
                    entry_of(name, found->FileAttributes, static_cast<uint64_t>(found->EndOfFile.QuadPart)));
            if (found->NextEntryOffset == 0) break;
            offset += found->NextEntryOffset;
        }
    }
    return entries;
}

Status Win32FileSystem::flush_folder_confined(const ConfinedPath& where, std::u16string_view path) {
    constexpr std::string_view kAction = "flush the folder";
    BRINDLE_TRY(const Win32HeldLevels levels, Win32HeldLevels::open(where, kAction, path));
    BRINDLE_TRY(const HANDLE folder,
                open_confined_folder(levels, to_wide(path), FILE_READ_ATTRIBUTES | SYNCHRONIZE, kAction, path));
    ::CloseHandle(folder);
    return {};
}

// The platform factory, returning the Win32 file system.
std::unique_ptr<FileSystem> make_native_file_system() { return std::make_unique<Win32FileSystem>(); }

}  // namespace brindle
