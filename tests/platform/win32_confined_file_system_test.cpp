// A confined folder of the Win32 file service: a folder below it swapped
// for a link after the caller looked at it, or a link as the last name, is
// refused by every call, and nothing outside is read, written, made,
// truncated, moved or removed through it. Under Wine the links are Unix
// symbolic links (Wine's own calls cannot make one); on Windows folder
// links are junctions and file links symbolic links where the system lets
// this user make them.

#include <gtest/gtest.h>
#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "base/path.h"
#include "base/text.h"
#include "platform/file_util.h"
#include "platform/sandbox.h"
#include "platform/win32/win32_confinement.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win_error.h"

namespace brindle {
namespace {

using test::error_code;
using test::read_text;
using test::write_text;

// Each UTF-16 unit is copied into a wchar_t, which on Windows is the same 16-bit unit, so the text
// is unchanged.
std::wstring wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

// Wine's Unix path of a Windows path.
std::string unix_path(const std::u16string& path) {
    using ToUnix = char*(CDECL*)(LPCWSTR);
    // wine_get_unix_file_name is looked up at run time; on Windows kernel32 lacks it, so the
    // result is empty, and under Wine the returned buffer is freed with HeapFree after copying.
    const auto to_unix = reinterpret_cast<ToUnix>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (to_unix == nullptr) return {};
    char* converted = to_unix(wide(path).c_str());
    if (converted == nullptr) return {};
    std::string result(converted);
    ::HeapFree(::GetProcessHeap(), 0, converted);
    return result;
}

// Under Wine: a Unix symbolic link made by the host's ln, which Wine starts
// like a Windows program (its end cannot be waited for, so the link is
// looked for until it appears).
bool make_unix_link(const std::u16string& link, const std::u16string& target) {
    const std::string from = unix_path(target);
    const std::string at = unix_path(link);
    if (from.empty() || at.empty()) return false;
    // Both Unix paths are quoted for ln, which is started through Wine's Z: drive, where the
    // host's root appears.
    std::wstring command = L"ln -s \"" + wide(utf8_to_utf16(from)) + L"\" \"" + wide(utf8_to_utf16(at)) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(L"Z:\\bin\\ln", command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &process))
        return false;
    // Up to 1000 checks 10 ms apart, about ten seconds, before giving up.
    for (int i = 0; i < 1000; ++i) {
        WIN32_FIND_DATAW found{};
        const HANDLE search = ::FindFirstFileW(wide(link).c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            ::FindClose(search);
            return true;
        }
        ::Sleep(10);
    }
    return false;
}

// On Windows: a junction, which any user may make in a folder of theirs.
bool make_junction(const std::u16string& link, const std::u16string& target) {
    // A junction starts as an empty folder; opening it with both flags gives a handle to the
    // folder itself, which setting the reparse point needs.
    if (!::CreateDirectoryW(wide(link).c_str(), nullptr)) return false;
    const HANDLE folder = ::CreateFileW(wide(link).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (folder == INVALID_HANDLE_VALUE) return false;
    const std::wstring substitute = L"\\??\\" + wide(target);
    struct {
        DWORD tag;
        WORD length;
        WORD reserved;
        WORD substitute_offset, substitute_length, print_offset, print_length;
        wchar_t text[1024];
    } buffer{};
    const WORD bytes = static_cast<WORD>(substitute.size() * sizeof(wchar_t));
    buffer.tag = IO_REPARSE_TAG_MOUNT_POINT;
    std::memcpy(buffer.text, substitute.data(), bytes);
    buffer.substitute_length = bytes;
    buffer.print_offset = static_cast<WORD>(bytes + sizeof(wchar_t));
    buffer.length = static_cast<WORD>(8 + bytes + 2 * sizeof(wchar_t));
    DWORD returned = 0;
    const BOOL made = ::DeviceIoControl(folder, FSCTL_SET_REPARSE_POINT, &buffer, 8u + buffer.length, nullptr, 0,
                                        &returned, nullptr);
    ::CloseHandle(folder);
    // A failed reparse call leaves an ordinary empty folder, which is removed so the name is free
    // again.
    if (!made) ::RemoveDirectoryW(wide(link).c_str());
    return made != FALSE;
}

// Removes a link made by make_unix_link: Wine's calls would remove what
// it leads to.
void remove_unix_link(const std::u16string& link) {
    // rm is started like ln, and the link is then polled until it is gone, for up to about ten
    // seconds.
    const std::string at = unix_path(link);
    if (at.empty()) return;
    std::wstring command = L"rm -f \"" + wide(utf8_to_utf16(at)) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(L"Z:\\bin\\rm", command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &process))
        return;
    for (int i = 0; i < 1000; ++i) {
        WIN32_FIND_DATAW found{};
        const HANDLE search = ::FindFirstFileW(wide(link).c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return;
        ::FindClose(search);
        ::Sleep(10);
    }
}

// Under Wine every link is a Unix link; on Windows a folder becomes a junction and a file a
// symbolic link, which fails where this user may not make one.
bool make_link(const std::u16string& link, const std::u16string& target, bool folder) {
    if (test::running_under_wine()) return make_unix_link(link, target);
    if (folder) return make_junction(link, target);
    constexpr DWORD kUnprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
    return ::CreateSymbolicLinkW(wide(link).c_str(), wide(target).c_str(), kUnprivileged) != FALSE;
}

class Win32Confinement : public testing::Test {
protected:
    // Both folders sit side by side in the sandbox: outside holds sub and x.txt, the game folder
    // z.txt, all written before confine is called.
    void SetUp() override {
        ASSERT_TRUE(sandbox_.ready());
        game_ = sandbox_.path("game");
        outside_ = sandbox_.path("outside");
        ASSERT_TRUE(files_.create_folder(game_));
        ASSERT_TRUE(files_.create_folder(outside_));
        ASSERT_TRUE(files_.create_folder(outside_ + u"\\sub"));
        write_text(files_, outside_ + u"\\x.txt", "outside");
        write_text(files_, game_ + u"\\z.txt", "mine");
        // confined_ tells TearDown whether to release; a test that releases the game folder itself
        // clears it.
        confined_ = true;
        files_.confine(game_);
    }
    void TearDown() override {
        if (confined_) files_.release(game_);
        // Under Wine the recorded links are removed with rm, not through the file service under
        // test.
        if (test::running_under_wine())
            for (const auto& link : links_) remove_unix_link(link);
    }

    // Every link made is remembered so TearDown can remove it under Wine.
    bool Link(const std::u16string& link, const std::u16string& target, bool folder) {
        if (!make_link(link, target, folder)) return false;
        links_.push_back(link);
        return true;
    }

    // `data` in the game folder, looked at while it was a real folder,
    // then swapped for a link to the outside folder.
    void SwapDataForALink() {
        ASSERT_TRUE(files_.create_folder(game_ + u"\\data"));
        write_text(files_, game_ + u"\\data\\x.txt", "inside");
        // The real data folder moves to data-real and data becomes a link to outside, so a path
        // that was a real folder now leads out.
        ASSERT_TRUE(files_.rename(game_ + u"\\data", game_ + u"\\data-real", false));
        ASSERT_TRUE(Link(game_ + u"\\data", outside_, true)) << "cannot make a folder link";
    }

    // Sorted names of the outside folder; a failed listing gives an empty list, which then fails
    // the comparison.
    std::vector<std::string> outside_names() {
        auto entries = files_.list_folder(outside_);
        std::vector<std::string> names;
        if (entries)
            for (const auto& entry : *entries) names.push_back(utf16_to_utf8(entry.name));
        std::sort(names.begin(), names.end());
        return names;
    }

    // Outside must still hold exactly sub and x.txt, with x.txt's text unchanged and no read-only
    // bit on it.
    void ExpectOutsideUntouched() {
        EXPECT_EQ(outside_names(), (std::vector<std::string>{"sub", "x.txt"}));
        EXPECT_EQ(read_text(files_, outside_ + u"\\x.txt"), "outside");
        EXPECT_TRUE(folder_exists(files_, outside_ + u"\\sub"));
        EXPECT_EQ(files_.attributes(outside_ + u"\\x.txt").value_or(0) & file_attr::kReadOnly, 0u);
    }

    test::Sandbox sandbox_{test::Backend::Native};
    Win32FileSystem files_;
    std::u16string game_;
    std::u16string outside_;
    bool confined_ = false;
    std::vector<std::u16string> links_;
};

// 0 on success and the error's code otherwise, so status results compare like the error codes of
// open and list.
uint32_t status_code(const Status& status) { return status ? 0 : status.error().code; }

TEST_F(Win32Confinement, AFolderSwappedForALinkAfterTheCheckIsRefusedByEveryCall) {
    SwapDataForALink();
    using D = FileDisposition;
    const std::u16string data = game_ + u"\\data";
    // Each call goes through game\data, opening with read sharing, and must come back with
    // kLinkRefused.
    auto open_code = [&](std::u16string_view name, FileAccess access, D disposition) {
        return error_code(files_.open(data + u"\\" + std::u16string(name), access, kShareRead, disposition));
    };
    const std::pair<const char*, std::function<uint32_t()>> calls[] = {
        {"read", [&] { return open_code(u"x.txt", FileAccess::Read, D::OpenExisting); }},
        {"create always", [&] { return open_code(u"x.txt", FileAccess::Write, D::CreateAlways); }},
        {"truncate", [&] { return open_code(u"x.txt", FileAccess::Write, D::TruncateExisting); }},
        {"open always", [&] { return open_code(u"x.txt", FileAccess::ReadWrite, D::OpenAlways); }},
        {"create new", [&] { return open_code(u"new.txt", FileAccess::Write, D::CreateNew); }},
        {"new by open always", [&] { return open_code(u"new.txt", FileAccess::Write, D::OpenAlways); }},
        {"new by create always", [&] { return open_code(u"new.txt", FileAccess::Write, D::CreateAlways); }},
        {"attributes", [&] { return error_code(files_.attributes(data + u"\\x.txt")); }},
        {"set attributes", [&] { return status_code(files_.set_attributes(data + u"\\x.txt", file_attr::kReadOnly)); }},
        {"remove file", [&] { return status_code(files_.remove_file(data + u"\\x.txt")); }},
        {"remove folder", [&] { return status_code(files_.remove_folder(data + u"\\sub")); }},
        {"move out of it", [&] { return status_code(files_.rename(data + u"\\x.txt", game_ + u"\\y.txt", true)); }},
        {"move into it", [&] { return status_code(files_.rename(game_ + u"\\z.txt", data + u"\\z.txt", false)); }},
        {"create folder", [&] { return status_code(files_.create_folder(data + u"\\made")); }},
        {"list a folder in it", [&] { return error_code(files_.list_folder(data + u"\\sub")); }},
        {"list it", [&] { return error_code(files_.list_folder(data)); }},
        {"flush it", [&] { return status_code(files_.flush_folder(data)); }},
    };
    // Outside is checked after every single call, so one that writes through the link before
    // refusing is caught by its traced name.
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        EXPECT_EQ(call(), kLinkRefused);
        ExpectOutsideUntouched();
    }
    // The game's own file and the real data folder are untouched too, the refused moves included.
    EXPECT_EQ(read_text(files_, game_ + u"\\z.txt"), "mine");
    EXPECT_EQ(read_text(files_, game_ + u"\\data-real\\x.txt"), "inside");
}

TEST_F(Win32Confinement, ALinkAsTheLastNameIsNeverWrittenThrough) {
    // A file link may be beyond this user's rights, and then the test is skipped.
    if (!Link(game_ + u"\\readme.txt", outside_ + u"\\x.txt", false))
        GTEST_SKIP() << "this user cannot make a file link here";
    ASSERT_TRUE(Link(game_ + u"\\Tessaly", outside_ + u"\\sub", true));
    using D = FileDisposition;
    const std::u16string link = game_ + u"\\readme.txt";
    // Each disposition that would open the existing name is refused for the file link.
    for (const D disposition : {D::CreateAlways, D::OpenAlways, D::TruncateExisting, D::OpenExisting}) {
        SCOPED_TRACE(static_cast<int>(disposition));
        EXPECT_EQ(error_code(files_.open(link, FileAccess::Write, 0, disposition)), kLinkRefused);
    }
    // CreateNew on the link's name reports that the file exists, not kLinkRefused.
    EXPECT_EQ(error_code(files_.open(link, FileAccess::Write, 0, D::CreateNew)), win_error::kFileExists);
    EXPECT_EQ(status_code(files_.set_attributes(link, file_attr::kReadOnly)), kLinkRefused);
    // A folder link is refused both when listed and as a folder to create a file in.
    EXPECT_EQ(error_code(files_.list_folder(game_ + u"\\Tessaly")), kLinkRefused);
    EXPECT_EQ(error_code(files_.open(game_ + u"\\Tessaly\\Uninstall.exe", FileAccess::Write, 0, D::CreateAlways)),
              kLinkRefused);
    ExpectOutsideUntouched();
    // A link can be looked at, and removed itself: on Windows it goes and
    // what it leads to stays; Wine removes what a Unix link leads to, so
    // there it is refused.
    EXPECT_NE(files_.attributes(game_ + u"\\Tessaly").value_or(0) & file_attr::kReparsePoint, 0u);
    const Status removed = files_.remove_file(link);
    const Status folder_removed = files_.remove_folder(game_ + u"\\Tessaly");
    if (test::running_under_wine()) {
        EXPECT_EQ(status_code(removed), kLinkRefused);
        EXPECT_EQ(status_code(folder_removed), kLinkRefused);
    } else {
        EXPECT_TRUE(removed) << removed.error().message;
        EXPECT_TRUE(folder_removed) << folder_removed.error().message;
        EXPECT_FALSE(file_exists(files_, link));
    }
    ExpectOutsideUntouched();
}

TEST_F(Win32Confinement, TheConfinedFolderItselfMayBeALinkAndWalksStopWhenReleased) {
    // chosen is a folder link to the game folder, confined with a trailing backslash; a write
    // through it lands in the game folder.
    ASSERT_TRUE(Link(sandbox_.path("chosen"), game_, true));
    const std::u16string chosen = sandbox_.path("chosen");
    files_.confine(chosen + u"\\");
    write_text(files_, chosen + u"\\data.txt", "through the chosen link");
    EXPECT_EQ(read_text(files_, game_ + u"\\data.txt"), "through the chosen link");
    files_.release(chosen);

    // Released (as often as confined), the game folder's calls follow
    // links again, as calls on any other folder do.
    SwapDataForALink();
    // The game folder, confined in SetUp, is released once here, and confined_ is cleared so
    // TearDown does not release it a second time.
    files_.release(game_);
    confined_ = false;
    // With the game folder released, the open through the data link succeeds and reaches
    // outside\x.txt.
    auto file = files_.open(game_ + u"\\data\\x.txt", FileAccess::Read, kShareRead, FileDisposition::OpenExisting);
    EXPECT_TRUE(file);
}

}  // namespace
}  // namespace brindle
