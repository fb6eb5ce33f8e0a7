// The long form in which the Win32 file service hands paths to the system:
// full, prefixed, and meaning what the classic form meant.

#include <gtest/gtest.h>

#include <windows.h>

#include "platform/win32/win32_long_path.h"

namespace brindle {
namespace {

std::wstring current_folder() {
    std::wstring buffer(::GetCurrentDirectoryW(0, nullptr), L'\0');
    buffer.resize(::GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data()));
    if (!buffer.empty() && buffer.back() != L'\\') buffer += L'\\';
    return buffer;
}

TEST(Win32LongPath, PathsReachTheSystemFullAndPrefixed) {
    const std::u16string deep = u"C:\\Games\\" + std::u16string(300, u'g') + u"\\gta3.img";
    struct Case {
        std::u16string path;
        std::wstring expected;
    };
    const Case cases[] = {
        {u"C:\\Games\\GTA San Andreas", L"\\\\?\\C:\\Games\\GTA San Andreas"},
        {u"C:/Games/./mods/../GTA/", L"\\\\?\\C:\\Games\\GTA\\"},
        {u"C:\\", L"\\\\?\\C:\\"},
        {deep, L"\\\\?\\C:\\Games\\" + std::wstring(300, L'g') + L"\\gta3.img"},
        {u"\\\\server\\share\\models\\gta3.img", L"\\\\?\\UNC\\server\\share\\models\\gta3.img"},
        {u"//server/share/x", L"\\\\?\\UNC\\server\\share\\x"},
        {u"models\\gta3.img", L"\\\\?\\" + current_folder() + L"models\\gta3.img"},
        // Already long, or a device: as they are.
        {u"\\\\?\\C:\\Games\\a", L"\\\\?\\C:\\Games\\a"},
        {u"\\\\.\\pipe\\brindle", L"\\\\.\\pipe\\brindle"},
        {u"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
        EXPECT_EQ(win32_long_path(c.path), c.expected);
    }
}

}  // namespace
}  // namespace brindle
