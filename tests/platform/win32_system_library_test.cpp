// Libraries that are not among the system's known ones are loaded from the
// system folder alone: one of the same name in the program's folder is
// never the one that runs.

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/win32/win32_bcrypt.h"
#include "platform/win32/win32_system_library.h"
#include "platform/win32/win32_winhttp.h"

namespace brindle {
namespace {

// GetModuleFileNameW with a null module gives the path of the running executable. The returned
// length counts only the characters written, so the wstring holds the path without its terminator,
// and parent_path drops the file name.
std::filesystem::path own_folder() {
    wchar_t path[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::filesystem::path(std::wstring(path, length)).parent_path();
}

// The folder of the module that holds `address`.
std::wstring folder_of(const void* address) {
    HMODULE module = nullptr;
    // With GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS the pointer is read as an address inside a
    // loaded module, not as a name, so the cast only fits the signature. UNCHANGED_REFCOUNT means
    // no FreeLibrary is owed afterwards.
    if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              static_cast<const wchar_t*>(address), &module)) {
        // An address in no module gives an empty folder, which is_system_folder then rejects.
        return L"";
    }
    wchar_t path[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(module, path, MAX_PATH);
    return std::filesystem::path(std::wstring(path, length)).parent_path().wstring();
}

bool is_system_folder(const std::wstring& folder) {
    wchar_t system[MAX_PATH];
    const UINT length = ::GetSystemDirectoryW(system, MAX_PATH);
    // The final TRUE makes the ordinal comparison ignore case, and both lengths are passed
    // explicitly. A zero length means GetSystemDirectoryW failed, and the answer is false.
    return length > 0 && ::CompareStringOrdinal(folder.c_str(), static_cast<int>(folder.size()), system,
                                                static_cast<int>(length), TRUE) == CSTR_EQUAL;
}

TEST(SystemLibrary, ALibraryInTheProgramsFolderIsNotLoaded) {
    // The process ID keeps parallel runs from clashing over one file and keeps the name unlike any
    // real system library.
    const std::string name = "brindle-planted-" + std::to_string(::GetCurrentProcessId()) + ".dll";
    const std::filesystem::path planted = own_folder() / name;
    // The library named by BRINDLE_PLANTED_LIBRARY_NAME in the program's folder is copied under
    // the new name; if the copy fails, nothing below is meaningful.
    ASSERT_TRUE(std::filesystem::copy_file(own_folder() / BRINDLE_PLANTED_LIBRARY_NAME, planted));
    // Where the program's folder is searched the library is found...
    const HMODULE found = ::LoadLibraryExW(planted.filename().c_str(), nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
    // This is the control case: the copy really loads from the program's folder, so the failure
    // below comes from where load_system_library looks, not from a bad file.
    EXPECT_NE(found, nullptr);
    if (found != nullptr) ::FreeLibrary(found);
    // ...but not in the system folder, the only place looked at.
    const auto loaded = load_system_library(name.c_str());
    EXPECT_FALSE(loaded);
    if (!loaded) {
        // ERROR_MOD_NOT_FOUND is the 126 quoted in the expected message.
        EXPECT_EQ(loaded.error().code, static_cast<uint32_t>(ERROR_MOD_NOT_FOUND));
        EXPECT_EQ(loaded.error().message, name + " cannot be loaded from the system folder (Windows error 126)");
    }
    std::error_code ignored;
    std::filesystem::remove(planted, ignored);
    // A file named after the library plus ".loaded" is removed too. Errors go to `ignored`, so
    // cleanup never throws, even when a file is absent.
    std::filesystem::remove(own_folder() / (name + ".loaded"), ignored);
}

TEST(SystemLibrary, BcryptAndWinHttpComeFromTheSystemFolder) {
    const auto bcrypt = win32_bcrypt();
    ASSERT_TRUE(bcrypt) << bcrypt.error().message;
    const auto winhttp = win32_winhttp();
    ASSERT_TRUE(winhttp) << winhttp.error().message;
    // GetModuleHandleExW maps each function pointer back to the module holding it, and that
    // module's folder must be the system folder.
    EXPECT_TRUE(is_system_folder(folder_of(reinterpret_cast<const void*>((*bcrypt)->BCryptGenRandom))));
    EXPECT_TRUE(is_system_folder(folder_of(reinterpret_cast<const void*>((*winhttp)->WinHttpOpen))));
    // Loaded once: every call gives the same table.
    EXPECT_EQ(*win32_bcrypt(), *bcrypt);
    EXPECT_EQ(*win32_winhttp(), *winhttp);
    unsigned char random[16] = {};
    // A null algorithm handle with BCRYPT_USE_SYSTEM_PREFERRED_RNG asks for the system generator,
    // so success shows the table's pointer is really callable.
    EXPECT_TRUE(BCRYPT_SUCCESS(
        (*bcrypt)->BCryptGenRandom(nullptr, random, sizeof random, BCRYPT_USE_SYSTEM_PREFERRED_RNG)));
}

TEST(SystemLibrary, AFunctionTheLibraryLacksIsAnErrorNamingIt) {
    // kernel32.dll is loaded in every Windows process, so GetModuleHandleW finds it without a load
    // and no FreeLibrary is needed.
    Win32LibraryFunctions functions(::GetModuleHandleW(L"kernel32.dll"), "kernel32.dll");
    decltype(&::GetTickCount) present = nullptr;
    decltype(&::GetTickCount) absent = nullptr;
    functions.find(present, "GetTickCount");
    // Status is checked between the two lookups, so a found function is shown to leave no error
    // behind.
    EXPECT_TRUE(functions.status());
    functions.find(absent, "BrindleNoSuchFunction");
    EXPECT_NE(present, nullptr);
    EXPECT_EQ(absent, nullptr);
    const Status status = functions.status();
    ASSERT_FALSE(status);
    // The message names the library given to the constructor and the function that was missing.
    EXPECT_EQ(status.error().message, "kernel32.dll of this system lacks BrindleNoSuchFunction");
    EXPECT_EQ(status.error().code, static_cast<uint32_t>(ERROR_PROC_NOT_FOUND));
}

}  // namespace
}  // namespace brindle
