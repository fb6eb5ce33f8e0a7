// Start-menu shortcuts: the fake's bookkeeping, and on Linux the desktop
// entries with their quoting, written into a temporary applications folder.

#include <gtest/gtest.h>

#include <string>

#include "base/text.h"
#include "platform/fake/fake_start_menu.h"
#include "platform/windows_command_line.h"
#include "platform/windows_command_line_split.h"
#ifdef _WIN32
#include <windows.h>

#include <filesystem>

#include "platform/app_services.h"
#else
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/app_services.h"
#include "platform/posix/desktop_entry_start_menu.h"
#endif

namespace brindle {
namespace {

// The fake keys shortcuts by folder and name; the checks below show lookups ignore letter case and
// a trailing backslash.
TEST(FakeStartMenu, KeepsShortcutsPerFolderAndDeletesWholeFolders) {
    FakeStartMenu menu(u"C:\\Start\\Programs");
    const std::u16string account = u"C:\\Start\\Programs\\Tessaly\\GTA San Andreas";
    // Arguments are create_shortcut's fourth parameter; the second shortcut keeps /y, read back
    // through find.
    ASSERT_TRUE(menu.create_shortcut(account, u"Uninstall Mod", u"C:\\Game\\Tessaly\\Uninstall Mod.exe", u""));
    ASSERT_TRUE(menu.create_shortcut(account + u"(2)", u"Uninstall Mod", u"D:\\x.exe", u"/y"));
    EXPECT_TRUE(menu.shortcut_exists(u"c:\\start\\programs\\tessaly\\gta san andreas\\", u"uninstall mod"));
    ASSERT_NE(menu.find(account + u"(2)", u"Uninstall Mod"), nullptr);
    EXPECT_EQ(menu.find(account + u"(2)", u"Uninstall Mod")->arguments, u"/y");

    // The folder of account 1 goes; the one of account 2 is another folder.
    ASSERT_TRUE(menu.delete_folder(account));
    // A plain text-prefix match on the folder would also have taken account(2), which is why that
    // shortcut is checked to survive.
    EXPECT_FALSE(menu.shortcut_exists(account, u"Uninstall Mod"));
    EXPECT_FALSE(menu.has_folder(account));
    EXPECT_TRUE(menu.shortcut_exists(account + u"(2)", u"Uninstall Mod"));
    // Deleting a shortcut that is not there still succeeds.
    EXPECT_TRUE(menu.delete_shortcut(account, u"missing"));

    // After fail_with(5), programs_folder returns an error instead of a folder.
    menu.fail_with(5);
    EXPECT_FALSE(menu.programs_folder());
}

// Quoting each argument and joining with single spaces must split back to the same list, covering
// an empty argument, embedded quotes, trailing backslashes, a UNC prefix, a tab and a percent sign
// left unexpanded.
TEST(WindowsArguments, SplittingUndoesQuoting) {
    const std::u16string arguments[] = {
        u"C:\\Program Files\\Game\\Uninstall Mod.exe", u"", u"a\"b", u"ends in \\", u"\\\\server\\share\\",
        u"tab\there", u"back\\\"slash", u"%PATH%", u"plain",
    };
    std::u16string line;
    for (const auto& argument : arguments) line += (line.empty() ? u"" : u" ") + quote_windows_argument(argument);
    EXPECT_EQ(split_windows_arguments(line), std::vector<std::u16string>(std::begin(arguments), std::end(arguments)));
}

// Outside quotes, blanks and tabs separate arguments; 2n backslashes before a quote give n
// backslashes and the quote toggles quoting, 2n+1 give n backslashes and a literal quote, other
// backslashes stay, and a doubled quote inside quotes gives one quote.
TEST(WindowsArguments, SplitsAsTheWindowsRuntimeDoes) {
    const struct {
        std::u16string_view line;
        std::vector<std::u16string> arguments;
    } cases[] = {
        {u"", {}},
        {u"   ", {}},
        {u"a  b\tc", {u"a", u"b", u"c"}},
        {u"\"a b\"c", {u"a bc"}},
        {u"a\\\\\\\"b", {u"a\\\"b"}},        // 3 backslashes and a quote: one backslash, a quote
        {u"a\\\\\"b c\"", {u"a\\b c"}},       // 2 backslashes and a quote: one backslash, quoting
        {u"a\\b\\", {u"a\\b\\"}},             // backslashes not before a quote stay
        {u"\"a\"\"b\"", {u"a\"b"}},           // a doubled quote inside quotes
        {u"\"\"", {u""}},
        {u"\"unterminated x", {u"unterminated x"}},
    };
    // Blank input yields no argument at all, while a bare pair of quotes yields one empty
    // argument, and an unclosed quote runs to the end of the line.
    for (const auto& c : cases) {
        EXPECT_EQ(split_windows_arguments(c.line), c.arguments);
    }
}

#ifdef _WIN32

// The native programs folder must be non-empty and end without a backslash, as callers append
// their own separator and folder names.
TEST(Win32StartMenu, WritesShellLinksIntoTheGivenFolder) {
    auto menu = make_native_start_menu();
    auto programs = menu->programs_folder();
    ASSERT_TRUE(programs) << programs.error().message;
    EXPECT_FALSE(programs->empty());
    EXPECT_NE(programs->back(), u'\\');

    // A folder of the test's own instead of the real Start menu.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("brindle-menu-" + std::to_string(GetCurrentProcessId()));
    const std::u16string folder = root.u16string() + u"\\Tessaly\\GTA San Andreas(2)";
    const std::u16string target = root.u16string() + u"\\Uninstall My Mod.exe";
    ASSERT_TRUE(menu->create_shortcut(folder, u"Uninstall My Mod", target, u""));
    // The .lnk file lands in the nested folder, which create_shortcut made along the way.
    EXPECT_TRUE(std::filesystem::is_regular_file(root / "Tessaly" / "GTA San Andreas(2)" / "Uninstall My Mod.lnk"));
    EXPECT_TRUE(menu->shortcut_exists(folder, u"Uninstall My Mod"));
    // A name that climbs out of the folder is refused.
    EXPECT_FALSE(menu->create_shortcut(folder, u"..\\escape", target, u""));

    ASSERT_TRUE(menu->delete_shortcut(folder, u"Uninstall My Mod"));
    EXPECT_FALSE(menu->shortcut_exists(folder, u"Uninstall My Mod"));
    ASSERT_TRUE(menu->create_shortcut(folder, u"Again", target, u"/quiet"));
    // Deleting the top folder takes the nested folder and the remaining shortcut with it.
    ASSERT_TRUE(menu->delete_folder(root.u16string() + u"\\Tessaly"));
    EXPECT_FALSE(std::filesystem::exists(root / "Tessaly"));
    std::filesystem::remove_all(root);
}

#else

// An argument stays bare unless it holds a blank, quote, dollar, backtick, backslash or
// apostrophe, or is empty; inside the quotes a quote, dollar, backtick and backslash each get a
// backslash, the apostrophe stays, and a percent sign is doubled quoted or not.
TEST(DesktopEntry, ExecArgumentsAreQuotedOnlyWhenNeeded) {
    const struct {
        std::u16string_view argument;
        std::u16string_view quoted;
    } cases[] = {
        {u"/usr/bin/brindle", u"/usr/bin/brindle"},
        {u"/games/My Game/Uninstall.exe", u"\"/games/My Game/Uninstall.exe\""},
        {u"/a/say \"hi\"", u"\"/a/say \\\"hi\\\"\""},
        {u"/a/$HOME`x`", u"\"/a/\\$HOME\\`x\\`\""},
        {u"/a/b\\c", u"\"/a/b\\\\c\""},
        {u"/a/it's", u"\"/a/it's\""},
        {u"/a/100%", u"/a/100%%"},
        {u"/a/50% off", u"\"/a/50%% off\""},
        {u"", u"\"\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(quote_exec_argument(c.argument), c.quoted);
    }
}

// Traced: under Exec quoting the path's quote becomes \" and its backslash \\, then the value
// escape doubles every backslash, giving \\" and \\\\; the brindle path needs no quotes and Path=
// is its folder.
TEST(DesktopEntry, TheEntryRunsTheTargetWithItsArgumentsFromItsFolder) {
    // The value escape doubles the backslashes of the Exec quoting again.
    const std::string text =
        desktop_entry_text(u"Uninstall \"Mod\" 1.0", u"/opt/brindle/bin/brindle",
                           quote_windows_argument(u"/games/San Andreas/Tessaly/Uninstall \"Mod\" \\1.exe"));
    EXPECT_EQ(text,
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=Uninstall \"Mod\" 1.0\n"
              "Exec=/opt/brindle/bin/brindle \"/games/San Andreas/Tessaly/Uninstall \\\\\"Mod\\\\\" \\\\\\\\1.exe\"\n"
              "Path=/opt/brindle/bin\n"
              "Terminal=false\n");
}

TEST(DesktopEntry, ANameCannotAddLinesOrKeys) {
    // A leading blank, newline, carriage return and tab in the name come out as \s, \n, \r and \t,
    // so the name stays on its own Name= line and cannot start an Exec= key.
    const std::string text = desktop_entry_text(u" Mod\nExec=evil\r\t", u"/bin/true", u"");
    EXPECT_NE(text.find("Name=\\sMod\\nExec=evil\\r\\t\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("\nExec=evil"), std::string::npos);
}

class LinuxStartMenu : public testing::Test {
protected:
    // mkdtemp makes a new folder and XDG_DATA_HOME points at it, so entries go under its
    // applications folder instead of the user's; TearDown clears the variable and removes the
    // folder.
    void SetUp() override {
        char pattern[] = "/tmp/brindle-menu-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        data_home_ = pattern;
        ::setenv("XDG_DATA_HOME", data_home_.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("XDG_DATA_HOME");
        std::filesystem::remove_all(data_home_);
    }
    static std::string read(const std::filesystem::path& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string data_home_;
};

TEST_F(LinuxStartMenu, CreatesFindsAndDeletesEntriesInTheApplicationsFolder) {
    auto menu = make_native_start_menu();
    auto programs = menu->programs_folder();
    ASSERT_TRUE(programs) << programs.error().message;
    // The programs folder is the applications folder under XDG_DATA_HOME.
    EXPECT_EQ(*programs, utf8_to_utf16(data_home_ + "/applications"));

    // The caller builds folders with either separator.
    const std::u16string folder = *programs + u"\\Tessaly\\GTA San Andreas(2)";
    ASSERT_TRUE(menu->create_shortcut(folder, u"Uninstall My Mod", u"/usr/bin/brindle",
                                      quote_windows_argument(u"/games/sa/Tessaly/Uninstall My Mod.exe")));
    // The backslashes in the folder count as separators, so the entry lands two folders deep,
    // named after the shortcut with .desktop.
    const auto file = std::filesystem::path(data_home_) / "applications/Tessaly/GTA San Andreas(2)/Uninstall My Mod.desktop";
    // The target's folder, /usr/bin, becomes Path=, and the game path with its blank becomes the
    // quoted Exec argument.
    EXPECT_EQ(read(file),
              "[Desktop Entry]\nType=Application\nName=Uninstall My Mod\n"
              "Exec=/usr/bin/brindle \"/games/sa/Tessaly/Uninstall My Mod.exe\"\nPath=/usr/bin\nTerminal=false\n");
    EXPECT_TRUE(menu->shortcut_exists(folder, u"Uninstall My Mod"));

    ASSERT_TRUE(menu->delete_shortcut(folder, u"Uninstall My Mod"));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(std::filesystem::exists(file.parent_path()));  // the folder stays
    // Deleting an entry that is already gone succeeds.
    EXPECT_TRUE(menu->delete_shortcut(folder, u"Uninstall My Mod"));

    ASSERT_TRUE(menu->create_shortcut(folder, u"Another", u"/usr/bin/brindle", u""));
    // A subfolder makes the folder non-empty; delete_folder still removes all of it, and only it,
    // leaving Tessaly in place.
    std::filesystem::create_directories(file.parent_path() / "sub");
    ASSERT_TRUE(menu->delete_folder(folder));
    EXPECT_FALSE(std::filesystem::exists(file.parent_path()));
    EXPECT_TRUE(std::filesystem::exists(file.parent_path().parent_path()));
    // Deleting a folder that no longer exists succeeds too.
    EXPECT_TRUE(menu->delete_folder(folder));
}

TEST_F(LinuxStartMenu, DeletingAFolderRemovesALinkInsideButNotWhatItNames) {
    auto menu = make_native_start_menu();
    const std::filesystem::path folder = std::filesystem::path(data_home_) / "applications/Tessaly";
    const std::filesystem::path outside = std::filesystem::path(data_home_) / "keep";
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(outside);
    std::ofstream(outside / "precious.txt") << "x";
    // The link inside leads outside the applications folder; removing the folder must drop the
    // link itself without following it.
    std::filesystem::create_directory_symlink(outside, folder / "link");
    ASSERT_TRUE(menu->delete_folder(utf8_to_utf16(folder.string())));
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_TRUE(std::filesystem::exists(outside / "precious.txt"));
}

TEST_F(LinuxStartMenu, RefusesNamesThatLeaveTheFolder) {
    auto menu = make_native_start_menu();
    auto programs = menu->programs_folder();
    ASSERT_TRUE(programs);
    // Each name is refused by both create and delete: empty, the dot names, one with a slash, and
    // one with a backslash, which counts as a separator here.
    for (std::u16string_view name : {u"", u"..", u"../escape", u"a\\b", u"."}) {
        auto created = menu->create_shortcut(*programs, name, u"/bin/true", u"");
        EXPECT_FALSE(created) << utf16_to_utf8(name);
        EXPECT_FALSE(menu->delete_shortcut(*programs, name));
    }
    // Nothing was written one level above the programs folder.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(data_home_) / "escape.desktop"));
}

#endif

}  // namespace
}  // namespace brindle
