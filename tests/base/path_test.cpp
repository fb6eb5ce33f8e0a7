/*
 * Checks the path helpers on UTF-16 paths, where backslash and forward slash both count as
 * separators. Each test is a table of paths and their expected results; roots, drive letters and
 * UNC prefixes are the edge cases.
 */
#include "base/path.h"

#include <gtest/gtest.h>

#include <string>

namespace brindle {
namespace {

TEST(Path, FileNameAndParent) {
    const struct {
        std::u16string path;
        std::u16string file_name;
        std::u16string parent;
    } cases[] = {
        {u"C:\\a\\b.txt", u"b.txt", u"C:\\a"},
        {u"C:/a/b.txt", u"b.txt", u"C:/a"},
        {u"C:\\a/b\\c", u"c", u"C:\\a/b"},
        {u"b.txt", u"b.txt", u""},
        {u"", u"", u""},
        {u"a\\", u"", u"a"},
        {u"\\x", u"x", u"\\"},
        {u"/x", u"x", u"/"},
        {u"\\", u"", u"\\"},
        {u"C:\\", u"", u"C:\\"},
        {u"C:\\x", u"x", u"C:\\"},
        {u"C:x", u"C:x", u""},
        {u"\\\\server\\share\\f", u"f", u"\\\\server\\share"},
        {u"models\\Игры\\файл.dff", u"файл.dff", u"models\\Игры"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(path_file_name(c.path), c.file_name) << "path: " << std::string(c.path.begin(), c.path.end());
        EXPECT_EQ(path_parent(c.path), c.parent) << "path: " << std::string(c.path.begin(), c.path.end());
    }
}

TEST(Path, Join) {
    const struct {
        std::u16string folder;
        std::u16string name;
        std::u16string joined;
    } cases[] = {
        {u"C:\\Games", u"gta_sa.exe", u"C:\\Games\\gta_sa.exe"},
        {u"C:\\Games\\", u"gta_sa.exe", u"C:\\Games\\gta_sa.exe"},
        {u"C:\\Games\\", u"\\models\\gta3.img", u"C:\\Games\\models\\gta3.img"},
        {u"C:\\Games//", u"/data", u"C:\\Games\\data"},
        {u"C:\\", u"x", u"C:\\x"},
        {u"\\", u"x", u"\\x"},
        {u"", u"x\\y", u"x\\y"},
        {u"C:\\Games", u"", u"C:\\Games"},
        {u"", u"", u""},
    };
    for (const auto& c : cases) EXPECT_EQ(path_join(c.folder, c.name), c.joined);
}

TEST(Path, IsAbsolute) {
    const struct {
        std::u16string path;
        bool absolute;
    } cases[] = {
        {u"\\x", true},  {u"/x", true},  {u"\\\\server\\share", true}, {u"C:\\x", true}, {u"c:/x", true},
        {u"C:\\", true}, {u"C:x", false}, {u"C:", false},              {u"x", false},    {u"x\\y", false},
        {u"", false},    {u"1:\\x", false}, {u"..\\x", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(path_is_absolute(c.path), c.absolute) << std::string(c.path.begin(), c.path.end());
    }
}

TEST(Path, Separators) {
    // Each separator is replaced one for one, so a doubled separator stays doubled.
    EXPECT_EQ(path_with_separators(u"a/b\\c//d", u'\\'), u"a\\b\\c\\\\d");
    EXPECT_EQ(path_with_separators(u"a/b\\c", u'/'), u"a/b/c");

    const struct {
        std::u16string path;
        std::u16string trimmed;
    } cases[] = {
        {u"C:\\a\\", u"C:\\a"}, {u"C:\\a\\\\/", u"C:\\a"}, {u"C:\\a", u"C:\\a"}, {u"C:\\", u"C:\\"},
        {u"C:\\\\", u"C:\\"},   {u"\\", u"\\"},           {u"///", u"/"},       {u"a/", u"a"},
        {u"", u""},             {u"C:", u"C:"},
    };
    for (const auto& c : cases) EXPECT_EQ(path_without_trailing_separator(c.path), c.trimmed);
}

}  // namespace
}  // namespace brindle
