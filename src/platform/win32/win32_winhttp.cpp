/*
 * Loads winhttp.dll from the system folder once and fills the function table the programs call
 * through. Each function is looked up by its exact exported name, and the first missing one fails
 * the whole load. That result, the table or the error, is kept for the life of the process.
 */
#include "platform/win32/win32_winhttp.h"

#include "platform/win32/win32_system_library.h"

namespace brindle {

namespace {

Expected<Win32WinHttp> load_winhttp() {
    BRINDLE_TRY(HMODULE library, load_system_library("winhttp.dll"));
    Win32WinHttp table{};
    Win32LibraryFunctions functions(library, "winhttp.dll");
// The macro stringizes the field name, so each slot and the exported name it looks up cannot
// differ.
#define BRINDLE_FIND(name) functions.find(table.name, #name)
    BRINDLE_FIND(WinHttpOpen);
    BRINDLE_FIND(WinHttpCloseHandle);
    BRINDLE_FIND(WinHttpSetOption);
    BRINDLE_FIND(WinHttpSetTimeouts);
    BRINDLE_FIND(WinHttpSetStatusCallback);
    BRINDLE_FIND(WinHttpConnect);
    BRINDLE_FIND(WinHttpOpenRequest);
    BRINDLE_FIND(WinHttpSendRequest);
    BRINDLE_FIND(WinHttpReceiveResponse);
    BRINDLE_FIND(WinHttpQueryHeaders);
    BRINDLE_FIND(WinHttpQueryDataAvailable);
    BRINDLE_FIND(WinHttpReadData);
#undef BRINDLE_FIND
    BRINDLE_CHECK(functions.status());
    return table;
}

}  // namespace

Expected<const Win32WinHttp*> win32_winhttp() {
    // The static is initialized once even when several threads call at the same time, so every
    // caller gets the same table address or the same error.
    static const Expected<Win32WinHttp> loaded = load_winhttp();
    if (!loaded) return loaded.error();
    return &*loaded;
}

}  // namespace brindle
