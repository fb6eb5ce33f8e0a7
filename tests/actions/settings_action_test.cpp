// The settings action ("N6"): a table of edits on small files, each
// installed and then uninstalled back to the original bytes, the key rules
// (blanks ignored, case kept, a longer word is no match), the key override
// from PackageIni, manual mode, and the files it refuses.

#include <gtest/gtest.h>

#include <algorithm>

#include "actions/actions_test_support.h"
#include "actions/settings_action.h"
#include "actions/settings_record.h"
#include "base/text.h"
#include "platform/file_util.h"

namespace brindle::actions_test {
namespace {

using engine_test::file_text;
using engine_test::put_file;

constexpr std::u16string_view kSettingsHandling = u"\\game\\data\\handling.cfg";

// Wraps the entries in an 'N'/6 record. If encoding fails, the test is marked failed and the body
// is left empty.
PackageRecord settings_record(const std::vector<SettingsEntry>& entries) {
    auto body = encode_settings_record(entries);
    EXPECT_TRUE(body);
    return PackageRecord{'N', 6, body ? std::move(*body) : std::vector<uint8_t>{}};
}

// The index defaults to 0. A nonzero index lets the PackageIni section N6 replace the entry's key.
SettingsEntry entry(std::string key, std::string value, uint8_t index = 0, std::string path = "data\\handling.cfg") {
    return SettingsEntry{utf8_to_utf16(path), index, utf8_to_utf16(key), utf8_to_utf16(value)};
}

// Builds the UTF-16LE bytes, with a byte-order mark, that the UTF-16 case expects before and
// after.
std::string utf16le_with_bom(std::u16string_view text) { return encode_text_file(text, TextEncoding::Utf16LE, 0); }

struct SettingsCase {
    const char* name;
    std::string original;
    std::vector<PackageRecord> records;
    std::string installed;
    // The number of saved originals expected after the install: 0 when no line changed, 1 however
    // many records touched the file.
    uint32_t undoRecords;
};

void PrintTo(const SettingsCase& c, std::ostream* out) { *out << c.name; }

// The key matches with blanks before it, after it and inside it, but only in the same case and
// never as the start of a longer word. A changed line becomes the key, padded with spaces up to
// the 13th character, so the value starts in column 14. A 13-character key gets one blank instead.
// Indentation is dropped. Encoding, byte-order mark, line breaks and a missing final break are
// kept. An empty or blank key would match every line and is skipped.
std::vector<SettingsCase> settings_cases() {
    return {
        {"key with blanks before it and after it, not a longer word, not another case",
         "; handling\r\nINFERNUS  1400.0 2.2\r\nINFERNUSX 1000.0\r\n  INFERNUS\t900.0\r\ninfernus 1.0\r\n",
         {settings_record({entry("INFERNUS", "2000.0 3.3")})},
         "; handling\r\nINFERNUS     2000.0 3.3\r\nINFERNUSX 1000.0\r\nINFERNUS     2000.0 3.3\r\ninfernus 1.0\r\n",
         1},
        {"a key of two words matches any whitespace between them, or none",
         "LANDSTAL   X   5.0\nLANDSTAL X 6.0\nLANDSTALX 7.0\n",
         {settings_record({entry("LANDSTAL X", "9.0")})},
         "LANDSTAL X    9.0\nLANDSTAL X    9.0\nLANDSTAL X    9.0\n",
         1},
        {"short keys put the value at column 14, long ones right after a blank",
         "BMX 1 2\r\nAVERYLONGNAME 3\r\n",
         {settings_record({entry("BMX", "4 5"), entry("AVERYLONGNAME", "6")})},
         "BMX          4 5\r\nAVERYLONGNAME 6\r\n",
         1},
        {"an empty key changes nothing, not even the indented lines",
         "  INFERNUS 1\r\n\tBMX 2\r\n",
         {settings_record({entry("", "2"), entry(" \t", "3")})},
         "  INFERNUS 1\r\n\tBMX 2\r\n",
         0},
        {"a missing key changes nothing and saves nothing",
         "INFERNUS 1\r\n",
         {settings_record({entry("CHEETAH", "2")})},
         "INFERNUS 1\r\n",
         0},
        {"UTF-8 with byte-order mark, LF, no break at the end",
         "\xEF\xBB\xBF" "ФУРА 1\nINFERNUS 1",
         {settings_record({entry("ФУРА", "2"), entry("INFERNUS", "3")})},
         "\xEF\xBB\xBF" "ФУРА         2\nINFERNUS     3",
         1},
        {"UTF-16 with byte-order mark",
         utf16le_with_bom(u"A 1\r\nB 2\r\n"),
         {settings_record({entry("B", "7")})},
         utf16le_with_bom(u"A 1\r\nB            7\r\n"),
         1},
        {"code page text keeps its bytes",
         "CAF\xC9 1\r\nBMX 2\r\n",
         {settings_record({entry("BMX", "3")})},
         "CAF\xC9 1\r\nBMX          3\r\n",
         1},
        {"the same key changed by two records is saved once and restored to the first",
         "INFERNUS 1\r\nBMX 1\r\n",
         {settings_record({entry("INFERNUS", "2")}), settings_record({entry("INFERNUS", "3"), entry("BMX", "4")})},
         "INFERNUS     3\r\nBMX          4\r\n",
         1},
        {"a missing file ends the record silently; the next record still runs",
         "INFERNUS 1\r\n",
         {settings_record({entry("X", "1", 0, "data\\missing.cfg"), entry("INFERNUS", "5")}),
          settings_record({entry("INFERNUS", "6")})},
         "INFERNUS     6\r\n",
         1},
    };
}

class SettingsTable : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsTable, InstallsAndTheUninstallerRestoresTheBytes) {
    const SettingsCase& c = GetParam();
    TestServices env;
    put_file(env.files, kSettingsHandling, c.original);
    ASSERT_TRUE(create_folders(env.files, u"\\game\\Tessaly"));
    const Snapshot before = world(env.files);
    PackagePlan plan;
    plan.records = c.records;
    put_file(env.files, kPackagePath, engine_test::build_package(plan).bytes);
    {
        Installer installer(env);
        ASSERT_EQ(installer.Run(), RunOutcome::Completed) << installer.manager.LastError().message;
        // A case that changes nothing must save no original.
        EXPECT_EQ(installer.manager.UndoCount(), c.undoRecords);
    }
    EXPECT_EQ(file_text(env.files, kSettingsHandling), c.installed);
    {
        Installer uninstaller(env, kUninstaller);
        EXPECT_EQ(uninstaller.Run(), RunOutcome::Completed);
    }
    EXPECT_EQ(world(env.files), before);
    EXPECT_TRUE(env.dialogs.shown().empty());
}

INSTANTIATE_TEST_SUITE_P(Edits, SettingsTable, ::testing::ValuesIn(settings_cases()),
                         [](const ::testing::TestParamInfo<SettingsCase>& info) {
                             return "Case" + std::to_string(info.index);
                         });

TEST(SettingsAction, TheKeyRulesMeasureTheLineAsWritten) {
    std::vector<size_t> positions;
    // Blanks and tabs are removed, and one position is recorded for each character kept.
    EXPECT_EQ(TQXActionGTASettings::DeleteSpecSimbo(u"  AB\tC D ", positions), u"ABCD");
    // The last character is never looked at.
    EXPECT_EQ(positions, (std::vector<size_t>{1, 1, 3, 4}));
    // GetKeyCount returns the length of the prefix that holds the key plus the blanks after it.
    // "INFERNUS" (8) plus 3 spaces gives 11. "LAND", 2 spaces, "STAL" and 1 space gives 4 + 2 + 4
    // + 1 = 11. No match gives 0.
    EXPECT_EQ(TQXActionGTASettings::GetKeyCount(u"INFERNUS   1400", u"INFERNUS"), 11u);
    EXPECT_EQ(TQXActionGTASettings::GetKeyCount(u"LAND  STAL 1", u"LAND STAL"), 11u);
    EXPECT_EQ(TQXActionGTASettings::GetKeyCount(u"OTHER 1", u"INFERNUS"), 0u);
}

// ReplaceStr returns the number of changed lines and calls OnNewFindedString once for each. The
// old value passed is the text after the key and its blanks: "1 2" after two spaces, "3" after two
// tabs.
TEST(SettingsAction, EveryChangedLineIsReportedWithItsPreviousValue) {
    FakeFileSystem files;
    TQXActionGTASettings settings(files);
    std::vector<std::pair<std::u16string, std::u16string>> found;
    settings.OnNewFindedString = [&](TQXAction&, std::u16string& key, std::u16string& previous) {
        found.emplace_back(key, previous);
    };
    const std::string text = "INFERNUS  1 2\r\nINFERNUS\t\t3\r\n";
    auto file = EditedTextFile::Parse(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), "x");
    ASSERT_TRUE(file);
    EXPECT_EQ(settings.ReplaceStr(*file, u"INFERNUS", u"9"), 2u);
    EXPECT_EQ(found, (std::vector<std::pair<std::u16string, std::u16string>>{{u"INFERNUS", u"1 2"},
                                                                              {u"INFERNUS", u"3"}}));
}

// Writing "CHEETAH" under key "3" of section N6 before Run replaces the key of the index-3 entry.
// That entry writes CHEETAH 2, while the index-4 entry still sets INFERNUS to 5.
TEST(SettingsAction, TheModelChoiceOverridesTheKeyByIndex) {
    TestServices env;
    put_file(env.files, kSettingsHandling, "INFERNUS 1\r\nCHEETAH 1\r\n");
    ASSERT_TRUE(create_folders(env.files, u"\\game\\Tessaly"));
    PackagePlan plan;
    plan.records = {settings_record({entry("INFERNUS", "2", 3), entry("INFERNUS", "5", 4)})};
    put_file(env.files, kPackagePath, engine_test::build_package(plan).bytes);
    Installer installer(env);
    ASSERT_TRUE(installer.manager.PackageIni().WriteString(u"N6", u"3", u"CHEETAH"));
    const RunOutcome outcome = installer.Run();
    ASSERT_EQ(outcome, RunOutcome::Completed) << installer.manager.LastError().message;
    EXPECT_EQ(file_text(env.files, kSettingsHandling), "INFERNUS     5\r\nCHEETAH      2\r\n");
}

// Each file gets a readme block listing "key value" lines. The spelling "settingswith" is checked
// exactly as the readme writes it.
TEST(SettingsAction, ManualModeWritesTheChangesIntoTheReadme) {
    TestServices env;
    PackagePlan plan;
    plan.records = {settings_record({entry("INFERNUS", "2 3"), entry("BMX", "4")}),
                    settings_record({entry("ZR350", "5", 0, "data\\other.cfg")})};
    put_file(env.files, kPackagePath, engine_test::build_package(plan).bytes);
    Installer installer(env);
    installer.manager.SetAutoInstall(false);
    ASSERT_EQ(installer.Run(), RunOutcome::Completed) << installer.manager.LastError().message;
    const auto& readme = installer.manager.ReadmeLines();
    const std::vector<std::u16string> expected{
        u"1) Replacement options for transport(Make changes to text files)",
        u"",
        u"In the file - [Game folder]\\data\\handling.cfg",
        u"Replace the lines with the settingswith:",
        u"INFERNUS 2 3",
        u"BMX 4",
        u"",
        u"In the file - [Game folder]\\data\\other.cfg",
        u"Replace the lines with the settingswith:",
        u"ZR350 5",
    };
    const auto start = std::find(readme.begin(), readme.end(), expected[0]);
    ASSERT_NE(start, readme.end());
    ASSERT_GE(static_cast<size_t>(readme.end() - start), expected.size());
    EXPECT_EQ(std::vector<std::u16string>(start, start + static_cast<std::ptrdiff_t>(expected.size())), expected);
    // Manual mode does not create the file that was never there.
    EXPECT_FALSE(file_exists(env.files, kSettingsHandling));
}

struct RefusedFile {
    const char* name;
    std::string content;
    const char* message;
};

class SettingsRefusal : public ::testing::TestWithParam<RefusedFile> {};

// The first record changes other.cfg, and the second then meets the refused handling.cfg. The
// rollback must restore other.cfg, and there is one failure naming the cause.
TEST_P(SettingsRefusal, AFileThatIsNoTextRollsTheInstallationBack) {
    const RefusedFile& c = GetParam();
    TestServices env;
    put_file(env.files, u"\\game\\data\\other.cfg", "INFERNUS 1\r\n");
    put_file(env.files, kSettingsHandling, c.content);
    ASSERT_TRUE(create_folders(env.files, u"\\game\\Tessaly"));
    const Snapshot before = world(env.files);
    PackagePlan plan;
    plan.records = {settings_record({entry("INFERNUS", "2", 0, "data\\other.cfg")}),
                    settings_record({entry("INFERNUS", "2")})};
    put_file(env.files, kPackagePath, engine_test::build_package(plan).bytes);
    Installer installer(env);
    EXPECT_EQ(installer.Run(), RunOutcome::RolledBack);
    EXPECT_EQ(world(env.files), before);
    ASSERT_EQ(installer.manager.Failures().size(), 1u);
    EXPECT_NE(utf16_to_utf8(installer.manager.Failures()[0]).find(c.message), std::string::npos)
        << utf16_to_utf8(installer.manager.Failures()[0]);
}

// The cases are NUL bytes in a text, a file of 33 << 20 bytes, a single line of 10 << 20 bytes,
// and a UTF-8 file with a 0xFF byte, which is never valid UTF-8. The 16 is the 12 bytes of
// "INFERNUS 1\r\n" plus 4 more.
INSTANTIATE_TEST_SUITE_P(Files, SettingsRefusal,
                         ::testing::Values(RefusedFile{"binary", std::string("INFERNUS 1\r\n\0\0\x01\x02", 16), "binary"},
                                           RefusedFile{"huge", std::string((size_t{33} << 20), 'a'), "larger than"},
                                           RefusedFile{"long line", "INFERNUS 1\r\n" + std::string(10 << 20, 'x'),
                                                       "has a line of"},
                                           RefusedFile{"bytes UTF-8 cannot carry", "\xEF\xBB\xBF" "INFERNUS \xFF\r\n",
                                                       "cannot carry"}),
                         [](const ::testing::TestParamInfo<RefusedFile>& info) {
                             return "Case" + std::to_string(info.index);
                         });

TEST(SettingsAction, AWriteThatFailsLeavesTheOldFileWholeAndFailsTheStep) {
    TestServices env;
    const std::string original = "INFERNUS 1\r\n" + std::string(4000, ';') + "\r\n";
    put_file(env.files, kSettingsHandling, original);
    PackagePlan plan;
    plan.records = {settings_record({entry("INFERNUS", "2")})};
    put_file(env.files, kPackagePath, engine_test::build_package(plan).bytes);
    Installer installer(env);
    // No uninstaller: the only write is the file's new content, which does
    // not fit.
    installer.manager.SetCreatingBacup(false);
    // The original is 4014 bytes and the rewritten content 4018, with only 100 spare bytes. The
    // write fails, yet the old file must still read back whole afterwards.
    env.files.set_capacity(env.files.stored_bytes() + 100);
    EXPECT_EQ(installer.Run(), RunOutcome::Failed);
    EXPECT_EQ(file_text(env.files, kSettingsHandling), original);
    ASSERT_EQ(installer.manager.Failures().size(), 1u);
    // The single failure text must carry "112".
    EXPECT_NE(installer.manager.Failures()[0].find(u"112"), std::u16string::npos);
}

}  // namespace
}  // namespace brindle::actions_test
