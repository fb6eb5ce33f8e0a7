#include "platform/win32/win32_held_program.h"

#include <windows.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "base/text.h"
#include "platform/file_error.h"
#include "platform/win32/win32_long_path.h"

namespace brindle {

namespace {

constexpr DWORD kChunk = 1 << 20;

}  // namespace

Expected<Win32HeldProgram> Win32HeldProgram::write_new(std::u16string_view path, std::span<const uint8_t> content) {
    const std::wstring wide = win32_long_path(path);
    // Others may read while it is written, nothing more.
    const HANDLE writer = ::CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                       CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (writer == INVALID_HANDLE_VALUE) return file_error("create", path, static_cast<uint32_t>(::GetLastError()));
    for (size_t done = 0; done < content.size();) {
        const DWORD wanted = static_cast<DWORD>(std::min<size_t>(content.size() - done, kChunk));
        DWORD put = 0;
        if (!::WriteFile(writer, content.data() + done, wanted, &put, nullptr) || put == 0) {
            const DWORD error = ::GetLastError();
            ::CloseHandle(writer);
            ::DeleteFileW(wide.c_str());
            return file_error("write", path, static_cast<uint32_t>(error));
        }
        done += put;
    }
    // The writing handle is exchanged for a reading one of the same file:
    // first one that still lets the writer be (its share mode must allow
    // the writer's access), then, with the writer gone, one that shares
    // reading only. A program that opened the file for writing in between
    // and still has it makes the last step fail; one that wrote and closed
    // again is caught by the caller's check through the held handle. At no
    // point may it be renamed or removed: no handle shares deletion.
    const HANDLE bridge = ::ReOpenFile(writer, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, 0);
    const DWORD bridge_error = ::GetLastError();
    ::CloseHandle(writer);
    if (bridge == INVALID_HANDLE_VALUE) return file_error("hold", path, static_cast<uint32_t>(bridge_error));
    const HANDLE reader = ::ReOpenFile(bridge, GENERIC_READ, FILE_SHARE_READ, 0);
    const DWORD reader_error = ::GetLastError();
    ::CloseHandle(bridge);
    if (reader == INVALID_HANDLE_VALUE) return file_error("hold", path, static_cast<uint32_t>(reader_error));
    return Win32HeldProgram(reader, std::u16string(path));
}

Win32HeldProgram::Win32HeldProgram(Win32HeldProgram&& other) noexcept
    : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)), path_(std::move(other.path_)) {}

Win32HeldProgram& Win32HeldProgram::operator=(Win32HeldProgram&& other) noexcept {
    if (this != &other) {
        if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
        handle_ = std::exchange(other.handle_, INVALID_HANDLE_VALUE);
        path_ = std::move(other.path_);
    }
    return *this;
}

Win32HeldProgram::~Win32HeldProgram() {
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
}

Status Win32HeldProgram::read(const std::function<void(std::span<const uint8_t>)>& chunk) {
    LARGE_INTEGER start{};
    if (!::SetFilePointerEx(handle_, start, nullptr, FILE_BEGIN))
        return file_error("read", path_, static_cast<uint32_t>(::GetLastError()));
    std::vector<uint8_t> buffer(kChunk);
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(handle_, buffer.data(), kChunk, &got, nullptr))
            return file_error("read", path_, static_cast<uint32_t>(::GetLastError()));
        if (got == 0) return {};
        chunk(std::span<const uint8_t>(buffer.data(), got));
    }
}

Status Win32HeldProgram::check_content(std::span<const uint8_t> content) {
    size_t at = 0;
    bool same = true;
    BRINDLE_CHECK(read([&](std::span<const uint8_t> chunk) {
        if (!same) return;
        same = chunk.size() <= content.size() - at && std::equal(chunk.begin(), chunk.end(), content.begin() + at);
        at += chunk.size();
    }));
    if (!same || at != content.size())
        return make_error("\"" + utf16_to_utf8(path_) + "\" was changed after it was written",
                          ERROR_FILE_INVALID);
    return {};
}

Status Win32HeldProgram::start(std::u16string_view command_line, uint32_t flags, void* inherited) {
    // The path as given: the system does not start programs by their long
    // form everywhere, and these folders lie near the top of a drive.
    const std::wstring program(path_.begin(), path_.end());
    std::wstring line(command_line.begin(), command_line.end());
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup.StartupInfo;
    std::vector<unsigned char> list;
    HANDLE handles[1] = {inherited};
    if (inherited != nullptr) {
        SIZE_T size = 0;
        ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        list.resize(size);
        startup.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list.data());
        if (!::InitializeProcThreadAttributeList(startup.lpAttributeList, 1, 0, &size) ||
            !::UpdateProcThreadAttribute(startup.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles,
                                         sizeof handles, nullptr, nullptr))
            return file_error("start", path_, static_cast<uint32_t>(::GetLastError()));
        startup.StartupInfo.cb = sizeof startup;
        flags |= EXTENDED_STARTUPINFO_PRESENT;
    }
    PROCESS_INFORMATION process{};
    const BOOL started = ::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, inherited != nullptr, flags,
                                         nullptr, nullptr, &startup.StartupInfo, &process);
    const DWORD error = ::GetLastError();
    if (startup.lpAttributeList != nullptr) ::DeleteProcThreadAttributeList(startup.lpAttributeList);
    if (!started) return file_error("start", path_, static_cast<uint32_t>(error));
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return {};
}

}  // namespace brindle
