#include "platform/win32/win32_file_system.h"

#include <windows.h>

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
    return OPEN_EXISTING;
}

}  // namespace

Expected<std::unique_ptr<File>> Win32FileSystem::open(std::u16string_view path, FileAccess access, uint32_t share,
                                                      FileDisposition disposition) {
    constexpr std::string_view kAction = "open";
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
    const HANDLE handle = ::CreateFileW(to_wide(path).c_str(), desired, share_mode, nullptr,
                                        creation_disposition(disposition), FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return file_operation_error(kAction, path);
    return std::unique_ptr<File>(std::make_unique<Win32File>(handle, std::u16string(path)));
}

Expected<uint32_t> Win32FileSystem::attributes(std::u16string_view path) {
    const DWORD attributes = ::GetFileAttributesW(to_wide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return last_error("read the attributes of", path);
    return static_cast<uint32_t>(attributes);
}

Status Win32FileSystem::set_attributes(std::u16string_view path, uint32_t attributes) {
    constexpr uint32_t kSettable =
        file_attr::kReadOnly | file_attr::kHidden | file_attr::kSystem | file_attr::kArchive;
    DWORD wanted = attributes & kSettable;
    if (wanted == 0) wanted = FILE_ATTRIBUTE_NORMAL;
    return result(::SetFileAttributesW(to_wide(path).c_str(), wanted), "set the attributes of", path);
}

Status Win32FileSystem::remove_file(std::u16string_view path) {
    if (!::DeleteFileW(to_wide(path).c_str())) return file_operation_error("delete", path);
    return {};
}

Status Win32FileSystem::rename(std::u16string_view from, std::u16string_view to, bool replace_existing) {
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace_existing ? MOVEFILE_REPLACE_EXISTING : 0);
    return result(::MoveFileExW(to_wide(from).c_str(), to_wide(to).c_str(), flags), "move", from);
}

Status Win32FileSystem::create_folder(std::u16string_view path) {
    return result(::CreateDirectoryW(to_wide(path).c_str(), nullptr), "create the folder", path);
}

Status Win32FileSystem::remove_folder(std::u16string_view path) {
    return result(::RemoveDirectoryW(to_wide(path).c_str()), "remove the folder", path);
}

Expected<std::vector<FolderEntry>> Win32FileSystem::list_folder(std::u16string_view path) {
    constexpr std::string_view kAction = "list the folder";
    const std::wstring folder = to_wide(path);
    std::wstring pattern = folder;
    if (!pattern.empty() && pattern.back() != L'\\') pattern += L'\\';
    pattern += L'*';

    std::vector<FolderEntry> entries;
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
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
        if (name != L"." && name != L"..") {
            FolderEntry entry;
            entry.name = from_wide(name);
            entry.is_folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            entry.size = entry.is_folder ? 0 : (uint64_t{found.nFileSizeHigh} << 32) | found.nFileSizeLow;
            entry.attributes = found.dwFileAttributes;
            entries.push_back(std::move(entry));
        }
        if (!::FindNextFileW(search, &found)) break;
    }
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
    return result(::SetCurrentDirectoryW(to_classic_wide(path).c_str()), "change to the folder", path);
}

Status Win32FileSystem::flush_folder(std::u16string_view path) {
    constexpr std::string_view kAction = "flush the folder";
    const DWORD attributes = ::GetFileAttributesW(to_wide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return last_error(kAction, path);
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return file_error(kAction, path, code::kDirectory);
    return {};
}

std::unique_ptr<FileSystem> make_native_file_system() { return std::make_unique<Win32FileSystem>(); }

}  // namespace brindle
