// Named locks on Windows: named mutexes. The system removes a mutex with
// the last handle, so a holder that crashed leaves the name free.

#include <windows.h>

#include <string>

#include "platform/app_services.h"

namespace brindle {

namespace {

class Win32NamedLock final : public NamedLock {
public:
    explicit Win32NamedLock(HANDLE mutex) : mutex_(mutex) {}
    ~Win32NamedLock() override { ::CloseHandle(mutex_); }

private:
    HANDLE mutex_;
};

class Win32NamedLocks final : public NamedLocks {
public:
    Expected<std::unique_ptr<NamedLock>> take(std::u16string_view name) override {
        // '\' separates the kernel's namespaces; inside a name it is refused.
        std::wstring wide(name.begin(), name.end());
        for (auto& c : wide) {
            if (c == L'\\') c = L'_';
        }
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

std::unique_ptr<NamedLocks> make_native_named_locks() { return std::make_unique<Win32NamedLocks>(); }

}  // namespace brindle
