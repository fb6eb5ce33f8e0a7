// Running processes on Windows, from a snapshot of the process list.

#include <windows.h>
#include <tlhelp32.h>

#include <string>

#include "base/text.h"
#include "platform/app_services.h"

namespace brindle {

namespace {

class Win32Processes final : public Processes {
public:
    bool is_running(std::u16string_view name) override {
        if (name.empty()) return false;
        HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        if (snapshot == INVALID_HANDLE_VALUE) return false;
        PROCESSENTRY32W entry{};
        entry.dwSize = sizeof entry;
        bool found = false;
        for (BOOL more = ::Process32FirstW(snapshot, &entry); more && !found;
             more = ::Process32NextW(snapshot, &entry)) {
            // szExeFile is the file name alone.
            found = equals_ignore_case(reinterpret_cast<const char16_t*>(entry.szExeFile), name);
        }
        ::CloseHandle(snapshot);
        return found;
    }
};

}  // namespace

std::unique_ptr<Processes> make_native_processes() { return std::make_unique<Win32Processes>(); }

}  // namespace brindle
