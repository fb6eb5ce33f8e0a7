#pragma once
// winhttp.dll, the system's HTTPS client, loaded from the system folder on
// first use: it is not one of the system's known libraries, so it is never
// imported (see win32_system_library.h).

#include <windows.h>
#include <winhttp.h>

#include "base/expected.h"

namespace brindle {

// The functions of winhttp.dll the programs call, under their own names.
struct Win32WinHttp {
    decltype(&::WinHttpOpen) WinHttpOpen;
    decltype(&::WinHttpCloseHandle) WinHttpCloseHandle;
    decltype(&::WinHttpSetOption) WinHttpSetOption;
    decltype(&::WinHttpSetTimeouts) WinHttpSetTimeouts;
    decltype(&::WinHttpSetStatusCallback) WinHttpSetStatusCallback;
    decltype(&::WinHttpConnect) WinHttpConnect;
    decltype(&::WinHttpOpenRequest) WinHttpOpenRequest;
    decltype(&::WinHttpSendRequest) WinHttpSendRequest;
    decltype(&::WinHttpReceiveResponse) WinHttpReceiveResponse;
    decltype(&::WinHttpQueryHeaders) WinHttpQueryHeaders;
    decltype(&::WinHttpQueryDataAvailable) WinHttpQueryDataAvailable;
    decltype(&::WinHttpReadData) WinHttpReadData;
};

// The library's functions, loaded by the first call (from any thread);
// every call gives the same table, or the same error when the library or
// one of its functions cannot be had.
Expected<const Win32WinHttp*> win32_winhttp();

}  // namespace brindle
