// Confinement of paths from package data to their target folder.

#include <gtest/gtest.h>

#include "engine/package_path.h"

namespace brindle {
namespace {

// Slashes become backslashes, empty and "." components and a trailing separator are dropped, and
// non-ASCII names are kept. Names that only begin with dots or resemble device names (console,
// COM10, LPT0) are accepted.
TEST(PackagePath, AcceptsRelativePathsInCanonicalForm) {
    struct Case {
        std::u16string_view path, canonical;
    };
    const Case cases[] = {
        {u"data\\handling.cfg", u"data\\handling.cfg"},
        {u"models/gta3.img", u"models\\gta3.img"},
        {u"a\\\\b\\.\\c", u"a\\b\\c"},
        {u"a\\", u"a"},
        {u".hidden", u".hidden"},
        {u"..name", u"..name"},
        {u"console.txt", u"console.txt"},
        {u"COM10", u"COM10"},
        {u"LPT0.txt", u"LPT0.txt"},
        {u"Новая папка\\файл.txt", u"Новая папка\\файл.txt"},
    };
    for (const Case& c : cases) {
        const auto confined = confine_package_path(c.path);
        ASSERT_TRUE(confined) << confined.error().message;
        EXPECT_EQ(*confined, c.canonical);
    }
}

TEST(PackagePath, RefusesEveryFormThatLeavesTheFolderOrIsNoPlainFile) {
    const std::u16string_view refused[] = {
        u"", u".", u"\\", u"./",                                   // names nothing
        u"\\Windows\\x.dll", u"/etc/passwd", u"\\\\server\\share\\x", u"\\\\?\\C:\\x", u"\\\\.\\PhysicalDrive0",
        u"C:x", u"C:\\x", u"c:/x",                                 // drives
        u"a.txt:stream", u"a.txt::$DATA",                         // alternate streams
        u"..", u"..\\x", u"a\\..\\..\\b", u"a/../b",              // parents
        u"a.", u"a ", u"dir.\\x", u"...", u".. ",                // dropped by Windows
        u"CON", u"nul.txt", u"a\\COM1.log", u"Lpt9", u"CONIN$", u"conout$.x", u"AUX .txt", u"COM\u00B9",
        u"a<b", u"a>b", u"a\"b", u"a|b", u"a?b", u"*.dll", u"a\tb", std::u16string_view(u"a\0b", 3),
    };
    for (const auto path : refused) {
        EXPECT_FALSE(confine_package_path(path)) << std::string(path.begin(), path.end());
    }
}

// resolve_package_path joins the base with the canonical relative path and refuses what
// confine_package_path refuses. check_package_name accepts only a single plain component.
TEST(PackagePath, ResolvesBelowTheBaseAndChecksSingleNames) {
    EXPECT_EQ(resolve_package_path(u"C:\\Games\\SA", u"data/x.cfg").value_or(u""), u"C:\\Games\\SA\\data\\x.cfg");
    EXPECT_FALSE(resolve_package_path(u"C:\\Games\\SA", u"..\\x"));
    EXPECT_TRUE(check_package_name(u"car.dff"));
    EXPECT_FALSE(check_package_name(u"a\\b"));
    EXPECT_FALSE(check_package_name(u"PRN"));
    EXPECT_FALSE(check_package_name(u".."));
}

}  // namespace
}  // namespace brindle
