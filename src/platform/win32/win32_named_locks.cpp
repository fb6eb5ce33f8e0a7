// Named locks on Windows: named mutexes. The system removes a mutex with
// the last handle, so a holder that crashed leaves the name free.

#include <windows.h>

#include <string>
#include <vector>

#include "base/md5.h"
#include "base/path.h"
#include "base/text.h"
#include "platform/app_services.h"
#include "platform/win32/win32_confinement.h"
#include "platform/win32/win32_long_path.h"
#include "platform/win32/win32_named_locks.h"

namespace brindle {

namespace {

class Win32NamedLock final : public NamedLock {
public:
    explicit Win32NamedLock(HANDLE mutex) : mutex_(mutex) {}
    ~Win32NamedLock() override { ::CloseHandle(mutex_); }

private:
    HANDLE mutex_;
};

std::wstring upper(std::wstring text) {
    if (!text.empty()) ::CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

class Win32NamedLocks final : public NamedLocks {
public:
    Expected<std::unique_ptr<NamedLock>> take(std::u16string_view name) override {
        // '\' separates the kernel's namespaces; inside a name it is refused.
        std::wstring wide(name.begin(), name.end());
        for (auto& c : wide) {
            if (c == L'\\') c = L'_';
        }
        return take_named(wide);
    }

    Expected<std::unique_ptr<NamedLock>> take_folder(std::u16string_view folder) override {
        return take_named(folder_lock_name(folder));
    }

private:
    static Expected<std::unique_ptr<NamedLock>> take_named(const std::wstring& wide) {
        // Creating and finding an existing one is a single step, so two
        // installers starting together cannot both win.
        HANDLE mutex = ::CreateMutexW(nullptr, FALSE, wide.c_str());
        if (mutex == nullptr) {
            const DWORD error = ::GetLastError();
            // A same-named object of another kind, or one we may not open,
            // belongs to someone else: the name is taken.
            if (error == ERROR_ACCESS_DENIED || error == ERROR_INVALID_HANDLE) return std::unique_ptr<NamedLock>();
            return make_error("cannot create the named lock", static_cast<uint32_t>(error));
        }
        if (::GetLastError() == ERROR_ALREADY_EXISTS) {
            ::CloseHandle(mutex);
            return std::unique_ptr<NamedLock>();
        }
        return std::unique_ptr<NamedLock>(std::make_unique<Win32NamedLock>(mutex));
    }
};

}  // namespace

std::wstring folder_lock_name(std::u16string_view folder) {
    // The folder, or the nearest folder above it that exists, opened
    // wherever links lead, and where the system says it is; the names
    // below it that do not exist yet are added as given. A folder made
    // later is then found where its name was: its lock stays the same.
    std::wstring at = win32_long_path(folder);
    while (at.size() > 1 && at.back() == L'\\') at.pop_back();
    std::wstring missing;
    std::wstring identity;
    for (int depth = 0; depth < 256 && !at.empty(); ++depth) {
        std::wstring openable = at;
        if (openable.back() == L':') openable += L'\\';
        const HANDLE handle = ::CreateFileW(openable.c_str(), FILE_READ_ATTRIBUTES,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            identity = final_path_of(handle);
            ::CloseHandle(handle);
            if (!identity.empty()) break;
        }
        const size_t slash = at.find_last_of(L'\\');
        if (slash == std::wstring::npos || slash + 1 >= at.size()) break;
        missing = at.substr(slash) + missing;
        at.erase(slash);
    }
    // Without any part that exists, the full path as typed.
    if (identity.empty()) {
        identity = win32_long_path(folder);
        missing.clear();
    }
    while (!identity.empty() && identity.back() == L'\\') identity.pop_back();
    const std::wstring key = upper(identity + missing);
    const std::u16string key16(key.begin(), key.end());
    const auto digest = md5({reinterpret_cast<const uint8_t*>(key16.data()), key16.size() * sizeof(char16_t)});
    const std::string hex = hex_upper(digest);
    // One name for every session: an installer of another user or session
    // on the same folder is kept out too.
    return L"Global\\Brindle-folder-" + std::wstring(hex.begin(), hex.end());
}

std::unique_ptr<NamedLocks> make_native_named_locks() { return std::make_unique<Win32NamedLocks>(); }

}  // namespace brindle
