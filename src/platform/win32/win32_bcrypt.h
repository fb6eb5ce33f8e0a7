#pragma once
// bcrypt.dll, the system's cryptography (random numbers, SHA-256, ECDSA),
// loaded from the system folder on first use: it is not one of the
// system's known libraries, so it is never imported (see
// win32_system_library.h).

#include <windows.h>
#include <bcrypt.h>

#include "base/expected.h"

namespace brindle {

// The functions of bcrypt.dll the programs call, under their own names.
struct Win32Bcrypt {
    decltype(&::BCryptGenRandom) BCryptGenRandom;
    decltype(&::BCryptOpenAlgorithmProvider) BCryptOpenAlgorithmProvider;
    decltype(&::BCryptCloseAlgorithmProvider) BCryptCloseAlgorithmProvider;
    decltype(&::BCryptGetProperty) BCryptGetProperty;
    decltype(&::BCryptCreateHash) BCryptCreateHash;
    decltype(&::BCryptHashData) BCryptHashData;
    decltype(&::BCryptFinishHash) BCryptFinishHash;
    decltype(&::BCryptDestroyHash) BCryptDestroyHash;
    decltype(&::BCryptGenerateKeyPair) BCryptGenerateKeyPair;
    decltype(&::BCryptFinalizeKeyPair) BCryptFinalizeKeyPair;
    decltype(&::BCryptImportKeyPair) BCryptImportKeyPair;
    decltype(&::BCryptExportKey) BCryptExportKey;
    decltype(&::BCryptDestroyKey) BCryptDestroyKey;
    decltype(&::BCryptSignHash) BCryptSignHash;
    decltype(&::BCryptVerifySignature) BCryptVerifySignature;
};

// The library's functions, loaded by the first call (from any thread);
// every call gives the same table, or the same error when the library or
// one of its functions cannot be had.
Expected<const Win32Bcrypt*> win32_bcrypt();

}  // namespace brindle
