#include "platform/win32/win32_self_delete.h"

#include <windows.h>

#include <string>
#include <vector>

#include "platform/file_error.h"
#include "platform/native_services.h"
#include "platform/win32/win32_long_path.h"
#include "platform/windows_command_line.h"

namespace brindle {

namespace {

std::wstring to_wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }
std::u16string from_wide(std::wstring_view text) { return std::u16string(text.begin(), text.end()); }

// The volume and file index identify a file whatever name reaches it (long
// or short name, another link).
bool same_file(const std::wstring& a, const std::wstring& b) {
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
    if (!identity(a, first) || !identity(b, second)) return false;
    return first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

std::wstring own_program_path() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size()) return std::wstring(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
}

Status delete_at_restart(const std::wstring& path) {
    if (!::MoveFileExW(win32_long_path(from_wide(path)).c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) {
        return file_error("arrange the removal at restart of", from_wide(path), static_cast<uint32_t>(::GetLastError()));
    }
    return {};
}

class Win32SelfDelete final : public SelfDeleteService {
public:
    Win32SelfDelete(FileSystem& files, std::u16string helper) : files_(files), helper_(std::move(helper)) {}

    Status delete_after_exit(std::u16string_view path) override {
        const std::wstring wide = to_wide(path);
        if (!same_file(wide, own_program_path())) return files_.remove_file(path);
        if (!helper_.empty() && start_helper(path)) return {};
        return delete_at_restart(wide);
    }

private:
    bool start_helper(std::u16string_view path) {
        const std::vector<std::u16string> arguments = {
            helper_, u"--wait-pid", from_wide(std::to_wstring(::GetCurrentProcessId())), u"--delete",
            std::u16string(path)};
        std::wstring command_line = to_wide(build_windows_command_line(arguments));
        const std::wstring program = to_wide(helper_);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (!::CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                              nullptr, nullptr, &startup, &process)) {
            return false;
        }
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
        return true;
    }

    FileSystem& files_;
    std::u16string helper_;
};

}  // namespace

Status run_self_delete_helper(uint32_t pid, std::u16string_view path) {
    if (HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, pid); process != nullptr) {
        ::WaitForSingleObject(process, 60 * 1000);
        ::CloseHandle(process);
    }
    const std::wstring wide = to_wide(path);
    const std::wstring long_form = win32_long_path(path);
    // The loader may hold the image for a moment after the process ends.
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (::DeleteFileW(long_form.c_str())) return {};
        const DWORD code = ::GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return {};
        ::Sleep(250);
    }
    return delete_at_restart(wide);
}

std::unique_ptr<SelfDeleteService> make_native_self_delete(FileSystem& files, std::u16string helper_program) {
    return std::make_unique<Win32SelfDelete>(files, std::move(helper_program));
}

}  // namespace brindle
