#include "platform/win32/win32_system_library.h"

#include <string>

#include "platform/win_error.h"

namespace brindle {

namespace {

std::wstring wide_ascii(const char* text) { return std::wstring(text, text + std::char_traits<char>::length(text)); }

}  // namespace

Expected<HMODULE> load_system_library(const char* name) {
    const std::wstring file = wide_ascii(name);
    // The library and whatever it loads itself come from the system folder.
    if (HMODULE library = ::LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) return library;
    DWORD error = ::GetLastError();
    // Windows 7 without its library-search update does not know the flag:
    // the library is named by its full path in the system folder, whose
    // own folder is then searched first for what it loads.
    if (error == ERROR_INVALID_PARAMETER) {
        wchar_t folder[MAX_PATH] = {};
        const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
        if (length > 0 && length < MAX_PATH) {
            const std::wstring path = std::wstring(folder, length) + L"\\" + file;
            HMODULE library = ::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
            if (library != nullptr) return library;
        }
        error = ::GetLastError();
    }
    return make_error(std::string(name) + " cannot be loaded from the system folder (Windows error " +
                          std::to_string(error) + ")",
                      error != 0 ? static_cast<uint32_t>(error) : win_error::kFileNotFound);
}

void* Win32LibraryFunctions::look_up(const char* name) {
    void* function = reinterpret_cast<void*>(::GetProcAddress(library_, name));
    if (function == nullptr && missing_.empty()) missing_ = name;
    return function;
}

Status Win32LibraryFunctions::status() const {
    if (missing_.empty()) return {};
    return make_error(std::string(library_name_) + " of this system lacks " + missing_, ERROR_PROC_NOT_FOUND);
}

}  // namespace brindle
