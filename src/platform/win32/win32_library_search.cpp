#include "platform/win32/win32_library_search.h"

#include <windows.h>

namespace brindle {

bool restrict_library_search() {
    // The current folder leaves the search on every system.
    ::SetDllDirectoryW(L"");
    // Asked for by name: systems before Windows 8 have it only with an
    // update installed.
    using SetDefault = BOOL(WINAPI*)(DWORD);
    const auto set_default = reinterpret_cast<SetDefault>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
    constexpr DWORD kSystem32Only = 0x00000800;  // LOAD_LIBRARY_SEARCH_SYSTEM32
    return set_default != nullptr && set_default(kSystem32Only) != FALSE;
}

}  // namespace brindle
