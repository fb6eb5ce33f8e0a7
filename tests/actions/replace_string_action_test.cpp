// The replace-string action ("N5"): a table of edits on small files, each
// installed and then uninstalled back to the original bytes; repeated
// installations that find their lines already there; manual mode's
// readme; and a file that is no text.

#include <gtest/gtest.h>

#include <algorithm>

#include "actions/actions_test_support.h"
#include "actions/replace_string_action.h"
#include "base/text.h"
#include "platform/file_util.h"

namespace brindle::actions_test {
namespace {

using engine_test::file_text;
using engine_test::put_file;

constexpr std::u16string_view kGtaDat = u"\\game\\data\\gta.dat";
// The documents-folder path of the fake environment. Edits whose environment variable is
// "DOCUMENTS" resolve below it.
constexpr std::u16string_view kUserSettings = u"\\users\\player\\Documents\\GTA San Andreas User Files\\user.txt";

// Wraps the edits in an 'N'/5 record. If encoding fails, the test is marked failed and the body is
// left empty.
PackageRecord replace_record(const std::vector<ReplaceStringEdit>& edits) {
    auto body = encode_replace_string_record(edits);
    EXPECT_TRUE(body);
    return PackageRecord{'N', 5, body ? std::move(*body) : std::vector<uint8_t>{}};
}

// By default, an edit changes whole lines of data\gta.dat relative to the game folder, with no
// environment variable. The enums are cast to the uint32_t fields the record stores.
ReplaceStringEdit edit(TSearchType search, TReplaseType replace, std::string searchText, std::string replaceText,
                       bool wholeLine = true, std::string path = "data\\gta.dat", std::string envVar = "") {
    return ReplaceStringEdit{static_cast<uint32_t>(search),  static_cast<uint32_t>(replace),
                             utf8_to_utf16(path),            utf8_to_utf16(searchText),
                             utf8_to_utf16(replaceText),     wholeLine,
                             utf8_to_utf16(envVar)};
}

constexpr auto kBegins = TSearchType::BeginsWith;
constexpr auto kEquals = TSearchType::Equals;
constexpr auto kContains = TSearchType::Contains;
constexpr auto kReplace = TReplaseType::Replace;
constexpr auto kBefore = TReplaseType::InsertBefore;
constexpr auto kAfter = TReplaseType::InsertAfter;
constexpr auto kDelete = TReplaseType::Delete;

// One table row: the file to edit, its bytes before, the records applied in order, and the bytes
// expected after the installation.
struct ReplaceCase {
    const char* name;
    std::u16string_view file;
    std::string original;
    std::vector<PackageRecord> records;
    std::string edited;
};

// Makes gtest print the case name in failures instead of dumping the struct's bytes.
void PrintTo(const ReplaceCase& c, std::ostream* out) { *out << c.name; }

// Matching is case-sensitive, so the lowercase ide line stays. CRLF or LF is kept, and a missing
// final break stays missing. A line holding the text twice gets two insertions but one deletion. A
// second identical record finds its insertions already there and adds nothing. Edits that are not
// whole-line put text inside the line. A missing file ends its record, but the next record still
// runs.
std::vector<ReplaceCase> replace_cases() {
    return {
        {"replace the lines that begin with the text, not those in other letters", kGtaDat,
         "IDE DATA\\MAPS\\A.IDE\r\nide data\\maps\\b.ide\r\nIDE DATA\\MAPS\\C.IDE\r\n",
         {replace_record({edit(kBegins, kReplace, "IDE DATA", "IDE DATA\\MAPS\\NEW.IDE")})},
         "IDE DATA\\MAPS\\NEW.IDE\r\nide data\\maps\\b.ide\r\nIDE DATA\\MAPS\\NEW.IDE\r\n"},
        {"insert after the last line of a file without a final break", kGtaDat, "A\r\nB",
         {replace_record({edit(kEquals, kAfter, "B", "C")})}, "A\r\nB\r\nC"},
        {"insertions are not repeated by a second record", kGtaDat, "A\nB\nC\n",
         {replace_record({edit(kEquals, kBefore, "B", "X"), edit(kEquals, kAfter, "B", "Y")}),
          replace_record({edit(kEquals, kBefore, "B", "X"), edit(kEquals, kAfter, "B", "Y")})},
         "A\nX\nB\nY\nC\n"},
        {"a line holding the text twice gets two insertions", kGtaDat, "a;a\r\nb\r\n",
         {replace_record({edit(kContains, kAfter, "a", "new")})}, "a;a\r\nnew\r\nnew\r\nb\r\n"},
        {"a line holding the text twice gets two insertions before it too", kGtaDat, "a;a\r\nb\r\n",
         {replace_record({edit(kContains, kBefore, "a", "new")})}, "new\r\nnew\r\na;a\r\nb\r\n"},
        {"two insertions on each side are not repeated by a second record", kGtaDat, "a;a\r\n",
         {replace_record({edit(kContains, kBefore, "a", "x"), edit(kContains, kAfter, "a", "y")}),
          replace_record({edit(kContains, kBefore, "a", "x"), edit(kContains, kAfter, "a", "y")})},
         "x\r\nx\r\na;a\r\ny\r\ny\r\n"},
        {"a line holding the text twice is deleted once", kGtaDat, "keep 1\r\nx x\r\nkeep 2\r\n",
         {replace_record({edit(kContains, kDelete, "x", "")})}, "keep 1\r\nkeep 2\r\n"},
        {"changes inside the line", kGtaDat, "FPS 25\r\nLIMIT 1\r\n",
         {replace_record({edit(kBegins, kBefore, "FPS", "; ", false), edit(kBegins, kAfter, "LIMIT", " 0", false)})},
         "; FPS 25\r\nLIMIT 0\r\n"},
        {"a chain of edits of one file is undone as a whole", kGtaDat, "A\r\nunrelated\r\n",
         {replace_record({edit(kEquals, kReplace, "A", "B")}), replace_record({edit(kEquals, kReplace, "B", "C")}),
          replace_record({edit(kEquals, kAfter, "C", "D")})},
         "C\r\nD\r\nunrelated\r\n"},
        {"a file in the documents folder", kUserSettings, "\xEF\xBB\xBF" "Язык=ru\nЗвук=1\n",
         {replace_record({edit(kBegins, kReplace, "Язык=", "Язык=en", true, "GTA San Andreas User Files\\user.txt",
                               "DOCUMENTS")})},
         "\xEF\xBB\xBF" "Язык=en\nЗвук=1\n"},
        {"a missing file ends the record; the next record still runs", kGtaDat, "A\r\n",
         {replace_record({edit(kEquals, kReplace, "A", "X", true, "data\\missing.dat"),
                          edit(kEquals, kReplace, "A", "Y")}),
          replace_record({edit(kEquals, kReplace, "A", "B")})},
         "B\r\n"},
    };
}

class ReplaceTable : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceTable, InstallsAndTheUninstallerRestoresTheBytes) {
    const ReplaceCase& c = GetParam();
    TestServices env;
    put_file(env.files, c.file, c.original);
    ASSERT_TRUE(create_folders(env.files, u"\\game\\Tessaly"));
    const Snapshot before = world(env.files);
    PackagePlan plan;
    plan.records = c.records;
    put_file(env.files, kPackagePath, engine_test::build_package(plan).bytes);
    {
        Installer installer(env);
        // Any chain of edits on one file must leave exactly one saved original.
        ASSERT_EQ(installer.Run(), RunOutcome::Completed) << installer.manager.LastError().message;
        // One saved original, however many edits.
        EXPECT_EQ(installer.manager.UndoCount(), 1u);
    }
    EXPECT_EQ(file_text(env.files, c.file), c.edited);
    {
        // The uninstaller restores the file from that single original, which undoes a whole chain
        // of edits at once.
        Installer uninstaller(env, kUninstaller);
        EXPECT_EQ(uninstaller.Run(), RunOutcome::Completed);
    }
    // The whole file-system snapshot must match the one taken before the package was written.
    EXPECT_EQ(world(env.files), before);
    // A successful install and uninstall show no dialog.
    EXPECT_TRUE(env.dialogs.shown().empty());
}

// Rows are named Case0, Case1 and so on, because gtest names allow only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Edits, ReplaceTable, ::testing::ValuesIn(replace_cases()),
                         [](const ::testing::TestParamInfo<ReplaceCase>& info) {
                             return "Case" + std::to_string(info.index);
                         });

// With an empty search text, each search type finds nothing and returns 0. This holds even for
// Equals, which the blank middle line would otherwise match, and the bytes stay as they were.
TEST(ReplaceStringAction, AnEmptySearchTextMatchesNothing) {
    const std::string text = "A\r\n\r\nB\r\n";
    auto file = EditedTextFile::Parse(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), "x");
    ASSERT_TRUE(file);
    for (const TSearchType search : {kBegins, kEquals, kContains}) {
        EXPECT_EQ(TQXActionReplaseString::FindString(*file, u"", u"X", search, kDelete, true), 0u);
    }
    EXPECT_EQ(file->Bytes(), std::vector<uint8_t>(text.begin(), text.end()));
}

// On "a;a", a Contains insertion happens twice, so FindString returns 2 and inPlace, preset to 9,
// is overwritten with 0. A second call inserts nothing, returns 0, reports both insertions as
// already in place, and the line count stays at 2 + 2 = 4.
TEST(ReplaceStringAction, InsertionsBeforeAndAfterCountAlikeAndAreFoundAgain) {
    for (const TReplaseType type : {kBefore, kAfter}) {
        SCOPED_TRACE(static_cast<int>(type));
        const std::string text = "a;a\r\nb\r\n";
        auto file = EditedTextFile::Parse(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), "x");
        ASSERT_TRUE(file);
        size_t inPlace = 9;
        EXPECT_EQ(TQXActionReplaseString::FindString(*file, u"a", u"new", kContains, type, true, &inPlace), 2u);
        EXPECT_EQ(inPlace, 0u);
        EXPECT_EQ(file->LineCount(), 4u);
        EXPECT_EQ(TQXActionReplaseString::FindString(*file, u"a", u"new", kContains, type, true, &inPlace), 0u);
        EXPECT_EQ(inPlace, 2u);
        EXPECT_EQ(file->LineCount(), 4u);
    }
}

// In manual mode the edits are written into the readme rather than into files. Game-folder paths
// are shown as "[Game folder]", while the documents path is written out in full. Trailing spaces
// such as "which" followed by "and " are kept as the readme writes them.
TEST(ReplaceStringAction, ManualModeDescribesTheEditsInTheReadme) {
    TestServices env;
    PackagePlan plan;
    plan.records = {replace_record({edit(kBegins, kReplace, "IDE A", "IDE B"),
                                    edit(kEquals, kAfter, "X", "Y", true, "user.txt", "DOCUMENTS")})};
    put_file(env.files, kPackagePath, engine_test::build_package(plan).bytes);
    Installer installer(env);
    installer.manager.SetAutoInstall(false);
    ASSERT_EQ(installer.Run(), RunOutcome::Completed) << installer.manager.LastError().message;
    const auto& readme = installer.manager.ReadmeLines();
    const std::vector<std::u16string> expected{
        u"1) Editing text files:",
        u"Make changes to text files ",
        u"",
        u"in the file - [Game folder]\\data\\gta.dat",
        u"Find the line, which",
        u"begins with: IDE A and ",
        u"replace it with: IDE B",
        u"",
        u"in the file - " + std::u16string(engine_test::kDocuments) + u"\\user.txt",
        u"Find the line, which",
        u"completely coincides with the line: X and ",
        u"insert after this line: Y",
    };
    // The expected block is found by its header line, so readme lines before it do not matter.
    // ASSERT_GE makes sure the slice below stays inside the readme.
    const auto start = std::find(readme.begin(), readme.end(), expected[0]);
    ASSERT_NE(start, readme.end());
    ASSERT_GE(static_cast<size_t>(readme.end() - start), expected.size());
    EXPECT_EQ(std::vector<std::u16string>(start, start + static_cast<std::ptrdiff_t>(expected.size())), expected);
}

// Each case puts a bad second record after a good first one: a file with NUL bytes, search type
// value 7, or a path that climbs out with "..". Each run rolls back, leaves the files as they
// were, and shows one "Error!" dialog naming the cause.
TEST(ReplaceStringAction, BadEditsAndFilesThatAreNoTextRollTheInstallationBack) {
    for (const auto& [content, record, message] :
         {std::tuple{std::string("A\r\n\0\0\0", 6), replace_record({edit(kEquals, kReplace, "A", "B")}), "binary"},
          std::tuple{std::string("A\r\n"), replace_record({edit(TSearchType{7}, kReplace, "A", "B")}),
                     "unknown search type"},
          std::tuple{std::string("A\r\n"), replace_record({edit(kEquals, kReplace, "A", "B", true, "..\\x.dat")}),
                     "x.dat"}}) {
        SCOPED_TRACE(message);
        TestServices env;
        // first.txt gives the first record a real change, which the rollback must undo.
        put_file(env.files, u"\\game\\first.txt", "A\r\n");
        put_file(env.files, kGtaDat, content);
        ASSERT_TRUE(create_folders(env.files, u"\\game\\Tessaly"));
        const Snapshot before = world(env.files);
        PackagePlan plan;
        plan.records = {replace_record({edit(kEquals, kReplace, "A", "B", true, "first.txt")}), record};
        put_file(env.files, kPackagePath, engine_test::build_package(plan).bytes);
        Installer installer(env);
        EXPECT_EQ(installer.Run(), RunOutcome::RolledBack);
        EXPECT_EQ(world(env.files), before);
        ASSERT_EQ(env.dialogs.shown().size(), 1u);
        EXPECT_EQ(env.dialogs.shown()[0].caption, u"Error!");
        EXPECT_NE(utf16_to_utf8(env.dialogs.shown()[0].text).find(message), std::string::npos)
            << utf16_to_utf8(env.dialogs.shown()[0].text);
    }
}

}  // namespace
}  // namespace brindle::actions_test
