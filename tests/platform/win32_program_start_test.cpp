// Programs we write and start with administrator rights: their folder is
// private, the file is held from its write through its check to its start,
// the spent uninstaller goes by the handle the helper inherited (not by its
// name), and libraries are loaded from the system's folder only.

#include <gtest/gtest.h>
#include <windows.h>
#include <aclapi.h>

#include <string>
#include <vector>

#include "base/path.h"
#include "platform/win32/win32_held_program.h"
#include "platform/win32/win32_library_search.h"
#include "platform/win32/win32_private_folder.h"
#include "platform/sandbox.h"
#include "platform/win32/win32_self_delete.h"

namespace brindle {
namespace {

// Copies each UTF-16 unit into a wchar_t; on Windows wchar_t is 16 bits, so every unit passes
// through unchanged.
std::wstring wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

// Reads a real system executable to serve as a program and a library that can be written out. It
// returns an empty vector if the file cannot be opened or read, and the callers assert against
// that.
std::vector<uint8_t> system_program_bytes() {
    const HANDLE file = ::CreateFileW(L"C:\\windows\\system32\\hostname.exe", GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    std::vector<uint8_t> bytes;
    if (file == INVALID_HANDLE_VALUE) return bytes;
    bytes.resize(::GetFileSize(file, nullptr));
    DWORD got = 0;
    if (!::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr)) bytes.clear();
    ::CloseHandle(file);
    return bytes;
}

// CREATE_NEW makes this fail when the name already exists, so it never writes over a file. Because
// the share mode is zero, nobody else can open the file while it is being written.
bool write_file(const std::u16string& path, std::string_view text) {
    const HANDLE file = ::CreateFileW(wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD put = 0;
    const BOOL ok = ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &put, nullptr);
    ::CloseHandle(file);
    return ok != FALSE;
}

// A path counts as present if it has any attributes at all, so a folder counts as well.
bool exists(const std::u16string& path) { return ::GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

// Gives each test a fresh private folder. TearDown deletes every file that was registered through
// file() before removing the folder, because RemoveDirectoryW only removes an empty folder.
class PrivateFolder : public testing::Test {
protected:
    void SetUp() override {
        auto made = create_private_temp_folder(u"brindle-test-");
        ASSERT_TRUE(made) << made.error().message;
        folder_ = *made;
    }
    void TearDown() override {
        for (const auto& file : files_) ::DeleteFileW(wide(file).c_str());
        ::RemoveDirectoryW(wide(folder_).c_str());
    }
    // Records the path whether or not the test creates the file; TearDown's DeleteFileW simply
    // fails for a name that was never made.
    std::u16string file(std::u16string_view name) {
        files_.push_back(path_join(folder_, name));
        return files_.back();
    }

    std::u16string folder_;
    std::vector<std::u16string> files_;
};

TEST_F(PrivateFolder, GrantsTheCurrentUserAloneAndHasAnUnguessableName) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(::GetNamedSecurityInfoW(wide(folder_).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                      nullptr, &dacl, nullptr, &descriptor),
              ERROR_SUCCESS);
    HANDLE token = nullptr;
    ASSERT_TRUE(::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token));
    // The buffer holds the TOKEN_USER with the SID stored after it. If it is too small,
    // GetTokenInformation fails and the assertion stops the test.
    unsigned char user[256];
    DWORD size = 0;
    ASSERT_TRUE(::GetTokenInformation(token, TokenUser, user, sizeof user, &size));
    ::CloseHandle(token);
    const PSID me = reinterpret_cast<TOKEN_USER*>(user)->User.Sid;
    unsigned char system[SECURITY_MAX_SID_SIZE];
    DWORD system_size = sizeof system;
    ASSERT_TRUE(::CreateWellKnownSid(WinLocalSystemSid, nullptr, system, &system_size));

    ASSERT_NE(dacl, nullptr);
    bool mine = false;
    // Every allow entry must name the current user, or, under Wine, the system account. At least
    // one must name the user. Entries of other types are skipped.
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        ASSERT_TRUE(::GetAce(dacl, i, &ace));
        const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        if (allowed->Header.AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
        // The SID is stored inline in the entry, starting at SidStart.
        const PSID who = const_cast<DWORD*>(&allowed->SidStart);
        // Wine shows the folder's Unix owner and the system account.
        const bool expected = ::EqualSid(who, me) || (test::running_under_wine() && ::EqualSid(who, system));
        EXPECT_TRUE(expected) << "an entry for somebody else, " << i;
        mine = mine || ::EqualSid(who, me);
    }
    EXPECT_TRUE(mine);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(::GetSecurityDescriptorControl(descriptor, &control, &revision));
    // Wine keeps no protection flag.
    if (!test::running_under_wine()) {
        // A protected DACL takes no entries inherited from the temp folder above it, so only the
        // entries checked above apply.
        EXPECT_NE(control & SE_DACL_PROTECTED, 0);
    }
    ::LocalFree(descriptor);

    const std::u16string_view name = path_file_name(folder_);
    // The name is the prefix plus 32 characters, and a second call must give a different folder.
    EXPECT_EQ(name.size(), std::u16string_view(u"brindle-test-").size() + 32);
    auto other = create_private_temp_folder(u"brindle-test-");
    ASSERT_TRUE(other);
    EXPECT_NE(*other, folder_);
    ::RemoveDirectoryW(wide(*other).c_str());
}

TEST_F(PrivateFolder, AWrittenProgramIsHeldFromItsWriteToItsStart) {
    const std::vector<uint8_t> program = system_program_bytes();
    ASSERT_FALSE(program.empty());
    const std::u16string path = file(u"setup.exe");
    {
        auto held = Win32HeldProgram::write_new(path, program);
        ASSERT_TRUE(held) << held.error().message;
        // Nobody can write it, move it or remove it while it is held...
        const HANDLE writer = ::CreateFileW(wide(path).c_str(), GENERIC_WRITE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, 0, nullptr);
        EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
        EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        if (writer != INVALID_HANDLE_VALUE) ::CloseHandle(writer);
        // Moving and deleting fail too, so the held handle does not share delete either.
        EXPECT_FALSE(::MoveFileExW(wide(path).c_str(), wide(file(u"moved.exe")).c_str(), 0));
        EXPECT_FALSE(::DeleteFileW(wide(path).c_str()));
        // ...what is read through it is what was written, and it starts.
        EXPECT_TRUE(held->check_content(program));
        std::vector<uint8_t> other = program;
        // Flipping one byte in the middle gives content of equal length that differs;
        // check_content must reject it, which shows it compares the bytes and not only the size.
        other[other.size() / 2] ^= 0xFF;
        EXPECT_FALSE(held->check_content(other));
        const Status started = held->start(u"setup.exe", CREATE_NO_WINDOW);
        EXPECT_TRUE(started) << started.error().message;
    }
    // A name that is taken is never written over.
    EXPECT_FALSE(Win32HeldProgram::write_new(path, program));
}

TEST_F(PrivateFolder, TheSpentUninstallerGoesByItsHandle) {
    const std::u16string uninstaller = file(u"Uninstall.exe");
    ASSERT_TRUE(write_file(uninstaller, "uninstaller"));
    // The handle is opened with DELETE and full sharing, the form in which the helper receives the
    // uninstaller, and it is passed in as `handed` alongside the name.
    const HANDLE handed = ::CreateFileW(wide(uninstaller).c_str(), DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        0, nullptr);
    ASSERT_NE(handed, INVALID_HANDLE_VALUE);
    const Status removed = run_self_delete_helper(0, handed, uninstaller);
    EXPECT_TRUE(removed) << removed.error().message;
    EXPECT_FALSE(exists(uninstaller));
}

TEST_F(PrivateFolder, AFileSwappedInForTheSpentUninstallerStays) {
    const std::u16string uninstaller = file(u"Uninstall.exe");
    const std::u16string moved = file(u"moved.exe");
    ASSERT_TRUE(write_file(uninstaller, "uninstaller"));
    const HANDLE handed = ::CreateFileW(wide(uninstaller).c_str(), DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        0, nullptr);
    ASSERT_NE(handed, INVALID_HANDLE_VALUE);
    // Another file put in its place meanwhile stays.
    ASSERT_TRUE(::MoveFileExW(wide(uninstaller).c_str(), wide(moved).c_str(), 0));
    ASSERT_TRUE(write_file(uninstaller, "somebody else's"));

    (void)run_self_delete_helper(0, handed, uninstaller);
    EXPECT_TRUE(exists(uninstaller));
    // Windows removes the file the handle is open on, wherever it went;
    // Wine removes by the name the handle was opened with, and only while
    // that name still leads to the same file.
    if (!test::running_under_wine()) {
        EXPECT_FALSE(exists(moved));
    }
}

TEST_F(PrivateFolder, LibrariesAreLoadedFromTheSystemFolderOnly) {
    const std::vector<uint8_t> library = system_program_bytes();
    ASSERT_FALSE(library.empty());
    const std::u16string planted = file(u"brindle-planted.dll");
    ASSERT_TRUE(Win32HeldProgram::write_new(planted, library));
    // The current folder is process-wide state, so it is saved here and restored at the end.
    wchar_t previous[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, previous);
    // With the private folder as the current folder, the classic search order would find the
    // planted copy there.
    ASSERT_TRUE(::SetCurrentDirectoryW(wide(folder_).c_str()));
    EXPECT_TRUE(restrict_library_search());
    // A bare name is looked up through the search order; the only copy sits in the current folder,
    // so after the restriction the load must fail.
    const HMODULE loaded = ::LoadLibraryW(L"brindle-planted.dll");
    EXPECT_EQ(loaded, nullptr);
    if (loaded != nullptr) ::FreeLibrary(loaded);
    ::SetCurrentDirectoryW(previous);
}

}  // namespace
}  // namespace brindle
