// The folder picker: the fake's answers and checks, and on Linux the
// command that starts an external picker.

#include <gtest/gtest.h>

#include "platform/fake/fake_folder_browser.h"
#ifndef _WIN32
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/posix/posix_folder_browser.h"
#endif

namespace brindle {
namespace {

// The fake hands out queued answers first in, first out, and an empty queue reads as a cancelled
// picker.
TEST(FakeFolderBrowser, AnswersInOrderAndAppliesTheCheck) {
    FakeFolderBrowser browser;
    browser.queue_answer(u"C:\\Games\\SA");
    browser.queue_answer(u"C:\\Empty");
    EXPECT_EQ(browser.browse(u"Select", u"C:\\"), u"C:\\Games\\SA");
    auto has_game = [](std::u16string_view folder) { return folder == u"C:\\Games\\SA"; };
    // The second answer, C:\Empty, fails the check, so the checked browse gives nullopt; each call
    // is recorded with whether a check applied.
    EXPECT_EQ(browser.browse_checked(u"Select", u"C:\\", has_game), std::nullopt);
    EXPECT_EQ(browser.browse(u"Select", u""), std::nullopt);  // nothing queued: cancelled
    ASSERT_EQ(browser.calls().size(), 3u);
    EXPECT_TRUE(browser.calls()[1].checked);
    EXPECT_FALSE(browser.calls()[2].checked);
}

#ifndef _WIN32

TEST(PosixFolderBrowser, PickerCommandsPassTextsAsSingleArguments) {
    using Args = std::vector<std::string>;
    // Each text stays one element of the argument list: zenity gets the title fused after --title=
    // and the start folder with a slash added, while kdialog gets the title as the element after
    // --title, so even "--help" is read as a title.
    EXPECT_EQ(folder_picker_command(PickerTool::Zenity, "Select folder; rm -rf ~", "/games/My SA"),
              (Args{"zenity", "--file-selection", "--directory", "--title=Select folder; rm -rf ~",
                    "--filename=/games/My SA/"}));
    EXPECT_EQ(folder_picker_command(PickerTool::Kdialog, "--help", "/games/sa/"),
              (Args{"kdialog", "--title", "--help", "--getexistingdirectory", "/games/sa/"}));
    // A start folder that is not absolute could pass for an option.
    EXPECT_EQ(folder_picker_command(PickerTool::Kdialog, "T", "--version"),
              (Args{"kdialog", "--title", "T", "--getexistingdirectory"}));
    EXPECT_EQ(folder_picker_command(PickerTool::Zenity, "T", ""),
              (Args{"zenity", "--file-selection", "--directory", "--title=T"}));
}

TEST(PosixFolderBrowser, ThePickedFolderIsTheOneLinePrinted) {
    // The output must be exactly one non-empty line: the newline and a trailing slash go, except
    // for the root alone, and trailing blanks stay.
    EXPECT_EQ(picked_folder("/games/sa\n"), "/games/sa");
    EXPECT_EQ(picked_folder("/games/sa/\n"), "/games/sa");
    EXPECT_EQ(picked_folder("/\n"), "/");
    EXPECT_EQ(picked_folder("/games/with trailing blank \n"), "/games/with trailing blank ");
    EXPECT_EQ(picked_folder(""), std::nullopt);
    EXPECT_EQ(picked_folder("\n"), std::nullopt);
    EXPECT_EQ(picked_folder("/a\n/b\n"), std::nullopt);
}

TEST(PosixFolderBrowser, ProgramsAreFoundOnlyInAbsoluteFoldersAndAsExecutableFiles) {
    char pattern[] = "/tmp/brindle-path-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path root(pattern);
    std::filesystem::create_directories(root / "a" / "zenity");  // a folder, not a program
    std::filesystem::create_directories(root / "b");
    std::ofstream(root / "b" / "zenity") << "#!/bin/sh\n";
    std::ofstream(root / "b" / "kdialog") << "#!/bin/sh\n";
    ::chmod((root / "b" / "zenity").c_str(), 0755);
    // The list holds a relative entry and an empty one, which are passed over; the folder named
    // zenity under a is skipped, and kdialog under b is refused because only zenity was made
    // executable.
    const std::string list = "relative:" + (root / "a").string() + "::" + (root / "b").string();
    EXPECT_EQ(find_program("zenity", list), (root / "b" / "zenity").string());
    EXPECT_EQ(find_program("kdialog", list), std::nullopt);  // not executable
    EXPECT_EQ(find_program("zenity", ""), std::nullopt);
    std::filesystem::remove_all(root);
}

#endif

}  // namespace
}  // namespace brindle
