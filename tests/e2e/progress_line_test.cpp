// The terminal's progress line: the whole status beside the bar, with a
// path too long for the terminal shortened in its middle.

#include <gtest/gtest.h>

#include "base/text.h"
#include "common/progress_line.h"

namespace brindle {
namespace {

TEST(ProgressLine, ShortensAPathInTheMiddle) {
    const struct {
        const char* path;
        size_t width;
        const char* shown;
    } cases[] = {
        {"data/handling.cfg", 40, "data/handling.cfg"},
        {"data/maps/generic/handling.cfg", 22, "data/\u2026/handling.cfg"},
        {"data/maps/generic/handling.cfg", 29, "data/\u2026/generic/handling.cfg"},
        {"data\\maps\\generic\\handling.cfg", 22, "data\\\u2026\\handling.cfg"},
        {"verylongfoldername/maps/handling.cfg", 16, "\u2026/handling.cfg"},
        {"data/maps/averyveryverylongname.cfg", 10, "\u2026gname.cfg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " in " + std::to_string(c.width));
        const std::u16string shown = shorten_path(utf8_to_utf16(c.path), c.width);
        EXPECT_EQ(utf16_to_utf8(shown), c.shown);
        EXPECT_LE(shown.size(), c.width);
    }
}

// The phrase is whole and the path's name shows on an 80-column terminal,
// where the bar used to leave room for the phrase's first 24 characters
// only.
TEST(ProgressLine, ShowsTheWholeStatusOnAnOrdinaryTerminal) {
    const std::u16string phrase = u"Installing the file into the archive: ";
    const struct {
        const char* path;
        size_t room;
        const char* ends;
    } cases[] = {
        {"models/gta3.img/infernus.dff", 79, "models/\u2026/infernus.dff"},
        {"data/maps/generic/vegetation/handling.cfg", 79, "data/\u2026/handling.cfg"},
        {"data/handling.cfg", 200, "data/handling.cfg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::u16string path = utf8_to_utf16(c.path);
        const std::u16string line = progress_line({500, 5u << 20, 10u << 20, phrase, path}, c.room);
        EXPECT_LE(line.size(), c.room) << utf16_to_utf8(line);
        EXPECT_NE(line.find(u" 50%  "), std::u16string::npos) << utf16_to_utf8(line);
        EXPECT_NE(line.find(u"  " + phrase), std::u16string::npos) << utf16_to_utf8(line);
        EXPECT_TRUE(line.ends_with(utf8_to_utf16(c.ends))) << utf16_to_utf8(line);
    }
    // An ordinary phrase leaves room for the sizes as well.
    const std::u16string copying =
        progress_line({500, 5u << 20, 10u << 20, u"Copying file: ", u"data/maps/generic/vegetation/handling.cfg"}, 79);
    EXPECT_LE(copying.size(), 79u);
    EXPECT_NE(copying.find(u"5.00 MiB / 10.0 MiB  Copying file: data/"), std::u16string::npos)
        << utf16_to_utf8(copying);
    // With room to spare the bar keeps its full width.
    EXPECT_EQ(progress_line({1000, 1, 1, u"Copying file: ", u"a.txt"}, 200).find(std::u16string(30, u'#')), 1u);
}

}  // namespace
}  // namespace brindle
