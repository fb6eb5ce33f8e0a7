/*
 * Removes a file after the running program exits, and removes any other file at once.
 * delete_after_exit compares the path with the running program by file identity, not by name. A
 * different file goes straight to the file system's removal. The program's own file goes to a
 * helper written into a private temporary folder, which is started with an inherited delete handle
 * to that file. When there is no helper image or it cannot start, the path is recorded for removal
 * at the next restart. On the helper side, run_self_delete_helper waits for the parent, deletes
 * through the inherited handle with retries, and falls back to the same restart removal.
 */
#include "platform/win32/win32_self_delete.h"

#include <windows.h>

#include <string>
#include <vector>

#include "base/path.h"
#include "platform/file_error.h"
#include "platform/native_services.h"
#include "platform/win32/win32_held_program.h"
#include "platform/win32/win32_long_path.h"
#include "platform/win32/win32_private_folder.h"
#include "platform/windows_command_line.h"

namespace brindle {

namespace {

// Copies each UTF-16 unit as it stands, since wchar_t is 16 bits on Windows; no conversion takes
// place.
std::wstring to_wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }
std::u16string from_wide(std::wstring_view text) { return std::u16string(text.begin(), text.end()); }

// The volume and file index identify a file whatever name reaches it (long
// or short name, another link).
bool same_file(const std::wstring& a, const std::wstring& b) {
    // Opens with no access rights, only to read identity. FILE_FLAG_BACKUP_SEMANTICS lets a folder
    // open too. Sharing every mode keeps the open from failing on a file the running program
    // holds.
    auto identity = [](const std::wstring& path, BY_HANDLE_FILE_INFORMATION& info) {
        HANDLE handle = ::CreateFileW(win32_long_path(from_wide(path)).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (handle == INVALID_HANDLE_VALUE) return false;
        const BOOL ok = ::GetFileInformationByHandle(handle, &info);
        ::CloseHandle(handle);
        return ok != FALSE;
    };
    BY_HANDLE_FILE_INFORMATION first{};
    BY_HANDLE_FILE_INFORMATION second{};
    // A path that cannot be opened counts as a different file, so delete_after_exit hands it to
    // the ordinary removal.
    if (!identity(a, first) || !identity(b, second)) return false;
    return first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

std::wstring own_program_path() {
    // Starts at MAX_PATH and doubles while the name fills the buffer, because a return equal to
    // the size means truncation: 260 of 260 grows to 520 and asks again. A return of 0 gives an
    // empty path, which same_file cannot open.
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size()) return std::wstring(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
}

Status delete_at_restart(const std::wstring& path) {
    // A null destination with MOVEFILE_DELAY_UNTIL_REBOOT only records the file for deletion at
    // the next restart; nothing is removed now.
    if (!::MoveFileExW(win32_long_path(from_wide(path)).c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) {
        return file_error("arrange the removal at restart of", from_wide(path), static_cast<uint32_t>(::GetLastError()));
    }
    return {};
}

BOOL delete_by_handle(HANDLE file) {
    // Setting the disposition deletes the file once its last handle closes. It works through the
    // handle, not a name, so a name changed in the meantime does not redirect the deletion.
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    return ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

class Win32SelfDelete final : public SelfDeleteService {
public:
    Win32SelfDelete(FileSystem& files, std::vector<uint8_t> helper) : files_(files), helper_(std::move(helper)) {}

    Status delete_after_exit(std::u16string_view path) override {
        const std::wstring wide = to_wide(path);
        // Only the running program's own file needs the deferred route; any other path is removed
        // now.
        if (!same_file(wide, own_program_path())) return files_.remove_file(path);
        // An empty helper image or a failed start falls through to removal at restart.
        if (!helper_.empty() && start_helper(path)) return {};
        return delete_at_restart(wide);
    }

private:
    Status start_helper(std::u16string_view path) {
        // A failure to create the folder returns early as a false Status, which delete_after_exit
        // treats as not started.
        BRINDLE_TRY(const std::u16string folder, create_private_temp_folder(u"brindle-cleanup-"));
        const std::u16string program = path_join(folder, u"brindle-cleanup.exe");
        const Status started = write_and_start(program, path);
        // On failure the written helper and its folder are removed, and the results of both calls
        // are ignored.
        if (!started) {
            // Nothing else is in the private folder.
            ::DeleteFileW(win32_long_path(program).c_str());
            ::RemoveDirectoryW(win32_long_path(folder).c_str());
        }
        return started;
    }

    // The helper runs from the file written, checked and held here.
    Status write_and_start(std::u16string_view program, std::u16string_view path) {
        // check_content compares the written and held image with helper_ before anything is
        // started from it.
        BRINDLE_TRY(Win32HeldProgram held, Win32HeldProgram::write_new(program, helper_));
        BRINDLE_CHECK(held.check_content(helper_));
        // Our own file, for the helper to remove by this handle.
        SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
        // DELETE access is what delete_by_handle needs in the helper. FILE_FLAG_OPEN_REPARSE_POINT
        // opens a link itself rather than its target, and the inheritable attributes let the
        // handle pass to the child.
        const HANDLE own = ::CreateFileW(win32_long_path(path).c_str(), DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inheritable,
                                         OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (own == INVALID_HANDLE_VALUE) return file_error("open", path, static_cast<uint32_t>(::GetLastError()));
        // The handle's numeric value goes into the command line as decimal text, because an
        // inherited handle keeps the same value in the child: handle 0x1A4 becomes the argument
        // 420.
        const std::vector<std::u16string> arguments = {
            std::u16string(program), u"--wait-pid", from_wide(std::to_wstring(::GetCurrentProcessId())),
            u"--delete", std::u16string(path), u"--handle",
            from_wide(std::to_wstring(reinterpret_cast<uintptr_t>(own)))};
        // The child gets its own inherited copy of the handle, so closing ours right after the
        // start leaves the helper's handle usable.
        const Status started = held.start(build_windows_command_line(arguments), CREATE_NO_WINDOW, own);
        ::CloseHandle(own);
        return started;
    }

    FileSystem& files_;
    std::vector<uint8_t> helper_;
};

}  // namespace

Status run_self_delete_helper(uint32_t pid, void* file, std::u16string_view path) {
    if (HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, pid); process != nullptr) {
        ::WaitForSingleObject(process, 60 * 1000);
        ::CloseHandle(process);
    }
    // Only a file of a disk, as the uninstaller handed it over.
    if (file != nullptr && ::GetFileType(file) == FILE_TYPE_DISK) {
        // The loader may hold the image for a moment after the process ends.
        for (int attempt = 0; attempt < 20; ++attempt) {
            // Makes up to 20 tries 250 ms apart, about five seconds in all, before giving up on
            // the handle.
            if (delete_by_handle(file)) {
                ::CloseHandle(file);
                return {};
            }
            ::Sleep(250);
        }
        ::CloseHandle(file);
    }
    // Reached when the handle is null, is not a disk file, or still refuses deletion; the path is
    // then recorded for removal at restart.
    return delete_at_restart(to_wide(path));
}

std::unique_ptr<SelfDeleteService> make_native_self_delete(FileSystem& files, std::vector<uint8_t> helper_image) {
    return std::make_unique<Win32SelfDelete>(files, std::move(helper_image));
}

}  // namespace brindle
