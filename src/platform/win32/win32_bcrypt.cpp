/*
 * Loads bcrypt.dll once and fills a table of its function pointers. load_bcrypt loads the library
 * through the system-folder loader and looks up each export into a Win32Bcrypt through
 * Win32LibraryFunctions. Lookups are not checked one by one: the helper's collected status decides
 * the result at the end. win32_bcrypt keeps that outcome in a function-local static.
 */
#include "platform/win32/win32_bcrypt.h"

#include "platform/win32/win32_system_library.h"

namespace brindle {

namespace {

Expected<Win32Bcrypt> load_bcrypt() {
    BRINDLE_TRY(HMODULE library, load_system_library("bcrypt.dll"));
    Win32Bcrypt table{};
    Win32LibraryFunctions functions(library, "bcrypt.dll");
// Stringizing the field name makes the export looked up the same as the member it fills.
#define BRINDLE_FIND(name) functions.find(table.name, #name)
    BRINDLE_FIND(BCryptGenRandom);
    BRINDLE_FIND(BCryptOpenAlgorithmProvider);
    BRINDLE_FIND(BCryptCloseAlgorithmProvider);
    BRINDLE_FIND(BCryptGetProperty);
    BRINDLE_FIND(BCryptCreateHash);
    BRINDLE_FIND(BCryptHashData);
    BRINDLE_FIND(BCryptFinishHash);
    BRINDLE_FIND(BCryptDestroyHash);
    BRINDLE_FIND(BCryptGenerateKeyPair);
    BRINDLE_FIND(BCryptFinalizeKeyPair);
    BRINDLE_FIND(BCryptImportKeyPair);
    BRINDLE_FIND(BCryptExportKey);
    BRINDLE_FIND(BCryptDestroyKey);
    BRINDLE_FIND(BCryptSignHash);
    BRINDLE_FIND(BCryptVerifySignature);
#undef BRINDLE_FIND
    BRINDLE_CHECK(functions.status());
    return table;
}

}  // namespace

Expected<const Win32Bcrypt*> win32_bcrypt() {
    // A function-local static is initialised once even when several threads call at the same time.
    // A failed load is kept as well, so later calls return the same error and do not retry.
    static const Expected<Win32Bcrypt> loaded = load_bcrypt();
    if (!loaded) return loaded.error();
    // Points into the static, so the table stays valid until the program ends.
    return &*loaded;
}

}  // namespace brindle
