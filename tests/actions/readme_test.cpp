// The readme of manual mode: the extraction of a mixed package with its
// readme checked line by line, the file's form (UTF-8 with byte-order mark,
// CR LF), the internet shortcut beside it, and the layout's edge cases.

#include <gtest/gtest.h>

#include "actions/actions_test_support.h"
#include "base/text.h"
#include "engine/distribution_site.h"
#include "engine/readme_text.h"
#include "ini/mem_ini_file.h"
#include "platform/file_util.h"
#include "presentation/xtag_data.h"

namespace brindle::actions_test {
namespace {

using engine_test::file_text;
using engine_test::put_file;

// The extraction target is used as the game path, and the readme is expected in its mod subfolder.
constexpr std::u16string_view kExtractTo = u"\\extract";
constexpr std::u16string_view kReadme = u"\\extract\\mod\\readme.txt";
// Sixty-one dashes: the separator line the readme puts between its sections.
const std::string kSeparator(61, '-');

// A test step "N8" that only notes itself for the readme: its record is a
// zero count. Its heading spans two lines and it adds no lines of its own.
class NoteAction final : public TQXAction {
public:
    // The action registers under the id "N8", the same type and number that note_record() writes.
    explicit NoteAction(FileSystem& files) : TQXAction(files, u"N8") { GetLinks(); }
    // The step reads the record's four-byte count, which note_record() sets to zero. It adds its
    // component to the journal's ALL section only if no entry is there yet, so a second N8 record
    // adds nothing.
    Status InstallMod() override {
        BRINDLE_CHECK(ActionManager()->PackageHandle().ReadU32("N8 count"));
        TRVMemIniFile& journal = ActionManager()->JournalIni();
        if (!journal.ValueExists(u"ALL", ComponentID()))
            (void)journal.WriteString(u"ALL", ComponentID(), ComponentID());
        return {};
    }
    // The description holds a CR LF, so the readme shows it as a numbered heading followed by a
    // second line.
    std::u16string GetDiscriptionAction() override { return u"Note step\r\nits second line"; }
};

// The tags are encoded as the body of a V3 header record; an encoding failure is reported as a
// test failure.
std::vector<uint8_t> xtags(const std::vector<XTag>& tags) {
    ByteWriter out;
    EXPECT_TRUE(XTagRecord{tags}.encode(out));
    return out.take();
}

// The tag's value is the string's raw bytes, and its middle field is zero.
XTag tag(uint32_t number, std::string_view value) {
    return XTag{number, 0, std::vector<uint8_t>(value.begin(), value.end())};
}

// The four zero bytes are the count that NoteAction reads back.
PackageRecord note_record() { return PackageRecord{'N', 8, {0, 0, 0, 0}}; }

// The extractor joins a manager to its description data, the XTAG data, the author and uploader
// readers, the standard action set and the note step. Automatic install is off and the game path
// points at \extract, so a run extracts files and writes a readme instead of installing.
struct Extractor {
    explicit Extractor(TestServices& env)
        : manager(env.services()),
          v1(env.files),
          v3(env.files),
          autor(env.files),
          uploader(env.files),
          actions(manager),
          note(env.files) {
        v1.SetActionManager(&manager);
        v3.SetActionManager(&manager);
        // The author reader and the uploader reader both read from the one XTAG object, v3.
        autor.SetXTAGData(&v3);
        uploader.SetXTAGData(&v3);
        note.SetActionManager(&manager);
        manager.SetFileName(std::u16string(kPackagePath));
        manager.SetAutoInstall(false);
        manager.wCurrentLanguage(u"EN");
        manager.wGamePath(kExtractTo);
    }
    // A failed LoadData is recorded as a test failure and returns NotStarted without calling
    // Start.
    RunOutcome Run() {
        if (Status loaded = manager.LoadData(); !loaded) {
            ADD_FAILURE() << loaded.error().message;
            return RunOutcome::NotStarted;
        }
        return manager.Start();
    }
    TQXActionManager manager;
    TQXModDescriptionData v1;
    TQXXTEGData v3;
    TQXCustomHeaderData autor;
    TQXUpploaderDescriptionData uploader;
    InstallActionSet actions;
    NoteAction note;
};

// The readme's lines, after checking the file's form.
std::vector<std::string> readme_lines(FileSystem& files) {
    const std::string text = file_text(files, kReadme);
    EXPECT_EQ(text.rfind("\xEF\xBB\xBF", 0), 0u) << "no byte-order mark";
    std::vector<std::string> lines;
    size_t start = 3;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "the last line has no CR LF";
            break;
        }
        const std::string line = text.substr(start, end - start);
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "a bare line break in: " << line;
        lines.push_back(line);
        start = end + 2;
    }
    return lines;
}

// This footer ends every readme. The trailing spaces on some lines are part of the expected text.
const std::vector<std::string> kFooter = {
    "This mod was downloaded from the site https://brindle.invalid",
    "Follow us in social networks! ",
    "https://brindle.invalid/community ",
    "https://brindle.invalid/news ",
    "https://brindle.invalid/chat ",
    "https://brindle.invalid/videos",
};

// with_footer takes the lines by value, so each call appends the footer to its own copy.
std::vector<std::string> with_footer(std::vector<std::string> lines) {
    lines.insert(lines.end(), kFooter.begin(), kFooter.end());
    return lines;
}

TEST(ReadmeText, SplitsLikeAStringListAndEndsEveryLineWithCrLf) {
    std::vector<std::u16string> lines;
    // CR LF, a lone LF and a lone CR each end a line. A trailing break adds no empty line, but
    // leading breaks do, so "\r\n\r\ne" adds "", "" and "e".
    append_text_lines(lines, u"a\r\nb\nc\rd\r\n");
    append_text_lines(lines, u"\r\n\r\ne");
    EXPECT_EQ(lines, (std::vector<std::u16string>{u"a", u"b", u"c", u"d", u"", u"", u"e"}));
    // readme_file_bytes writes the mark and then each line in UTF-8 ending with CR LF. The LF
    // inside "x\ny" splits it into two lines.
    const std::vector<uint8_t> bytes = readme_file_bytes({u"Мод", u"", u"x\ny"});
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "\xEF\xBB\xBF\xD0\x9C\xD0\xBE\xD0\xB4\r\n\r\nx\r\ny\r\n");
}

TEST(Readme, MixedPackageLineByLine) {
    TestServices env;
    PackagePlan plan;
    plan.description.description = {};
    const std::string description = "Line one\r\nЛиния два\r\nLine three";
    plan.description.description.assign(description.begin(), description.end());
    // The expected lines show tag 3 as the author, tag 1 as the author's site and tag 4 as the
    // uploader. Tag 2 appears in none of them.
    plan.header.push_back(PackageRecord{'V', 3,
                                        xtags({tag(1, "https://example.org/autor"), tag(2, "mail@example.org"),
                                               tag(3, "Автор"), tag(4, "uploader7")})});
    plan.records = {
        copy_record({{"data\\a.txt", "a", ""}, {"GTA San Andreas User Files\\b.set", "b", "DOCUMENTS"}}),
        delete_record({DeleteEntry{u"data\\old.txt", u""}}),
        copy_record({{"data\\c.txt", "c", ""}}),
    };
    put_file(env.files, kPackagePath, engine_test::build_package(plan).bytes);

    Extractor x(env);
    ASSERT_EQ(x.Run(), RunOutcome::Completed);
    // The files go below folders the readme names.
    EXPECT_EQ(file_text(env.files, u"\\extract\\mod\\To copy to game folder\\data\\c.txt"), "c");
    EXPECT_EQ(file_text(env.files, u"\\extract\\mod\\To copy to my documents\\GTA San Andreas User Files\\b.set"), "b");
    // The expected Documents line uses whatever path the manager resolves for DOCUMENTS, not a
    // fixed string.
    const std::string documents = utf16_to_utf8(x.manager.EnVarPath(u"DOCUMENTS").Path);
    EXPECT_EQ(readme_lines(env.files),
              with_footer({
                  "Новый автомобиль",
                  kSeparator,
                  "Line one",
                  "Линия два",
                  "Line three",
                  kSeparator,
                  "Installation instructions:",
                  // The copy action ran twice, the delete action notes
                  // nothing in manual mode: one item.
                  "1) Copying files to the game folder:",
                  "All contents of the folder \"To copy to game folder\" copy into the game folder confirming the "
                  "replacement.",
                  "All contents of the folder \"To copy to my documents\" copy into the folder:" + documents +
                      " confirming the replacement.",
                  "",
                  "If You wish to be able to remove a modification, make sure You save original copies of the "
                  "replaced files safely.",
                  kSeparator,
                  "Author:Автор",
                  "author`s site:https://example.org/autor",
                  "Was added to the site by user:uploader7",
                  kSeparator,
              }));

    // The internet shortcut to the site, beside the readme.
    const std::u16string shortcut = u"\\extract\\mod\\" + std::u16string(distribution_site::kDomain) + u".url";
    EXPECT_EQ(file_text(env.files, shortcut),
              "[InternetShortcut]\r\nURL=" + utf16_to_utf8(distribution_site::kHomePage) + "\r\n");
}

// The readme is built for each case from a fresh environment. The four cases are: no description
// and no credits, repeated note records, a description with a NUL in it, and no records at all.
TEST(Readme, LayoutEdgeCases) {
    struct Case {
        const char* what;
        std::string description;
        std::vector<XTag> tags;
        std::vector<PackageRecord> records;
        std::vector<std::string> expected;  // without the footer
    };
    const std::vector<Case> cases = {
        {"no description, no credits: only the separator after the name and after actions",
         "",
         {},
         {copy_record({{"a.txt", "a", ""}})},
         {"Новый автомобиль", kSeparator, "Installation instructions:", "1) Copying files to the game folder:",
          "All contents of the folder \"To copy to game folder\" copy into the game folder confirming the "
          "replacement.",
          "",
          "If You wish to be able to remove a modification, make sure You save original copies of the replaced "
          "files safely.",
          kSeparator}},
        {"two actions numbered in the order they first ran; one without lines of its own is followed directly "
         "by the next item",
         "",
         {tag(4, "uploader7")},
         {note_record(), copy_record({{"a.txt", "a", ""}}), note_record()},
         {"Новый автомобиль", kSeparator, "Installation instructions:", "1) Note step", "its second line",
          "2) Copying files to the game folder:",
          "All contents of the folder \"To copy to game folder\" copy into the game folder confirming the "
          "replacement.",
          "",
          "If You wish to be able to remove a modification, make sure You save original copies of the replaced "
          "files safely.",
          kSeparator, "Was added to the site by user:uploader7", kSeparator}},
        {"a description of three lines between two separators; a NUL ends it",
         std::string("One\r\nTwo\nThree\r\n\0hidden", 21),
         {tag(3, "Name only")},
         {note_record()},
         {"Новый автомобиль", kSeparator, "One", "Two", "Three", kSeparator,
          "Installation instructions:", "1) Note step", "its second line", "Author:Name only", kSeparator}},
        {"no records at all", "", {}, {}, {"Новый автомобиль", kSeparator, "Installation instructions:"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestServices env;
        PackagePlan plan;
        plan.description.description.assign(c.description.begin(), c.description.end());
        // A V3 record is added only when there are tags, so cases without credits have no credits
        // record at all.
        if (!c.tags.empty()) plan.header.push_back(PackageRecord{'V', 3, xtags(c.tags)});
        plan.records = c.records;
        put_file(env.files, kPackagePath, engine_test::build_package(plan).bytes);
        Extractor x(env);
        ASSERT_EQ(x.Run(), RunOutcome::Completed);
        EXPECT_EQ(readme_lines(env.files), with_footer(c.expected));
    }
}

TEST(Readme, RussianPhrasesCarryTheirOwnBlank) {
    TestServices env;
    PackagePlan plan;
    plan.description.description = {};
    plan.header.push_back(PackageRecord{'V', 3, xtags({tag(3, "Автор")})});
    put_file(env.files, kPackagePath, engine_test::build_package(plan).bytes);
    Extractor x(env);
    x.manager.wCurrentLanguage(u"RU");
    ASSERT_EQ(x.Run(), RunOutcome::Completed);
    const std::vector<std::string> lines = readme_lines(env.files);
    // Requiring five lines makes lines[2] and lines[3] valid indexes before they are read.
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[2], "Инструкция по установке:");
    EXPECT_EQ(lines[3], "Автор: Автор");
}

}  // namespace
}  // namespace brindle::actions_test

namespace brindle::actions_test {
namespace {

TEST(Readme, ExtractionStaysInsideTheExtractionFolder) {
    // Each path tries to leave the extraction folder, through parent steps, a root, a drive, or
    // parent steps after a folder name.
    for (const char* path : {"..\\..\\escape.txt", "\\rooted.txt", "C:\\drive.txt", "data\\..\\..\\up.txt"}) {
        SCOPED_TRACE(path);
        TestServices env;
        PackagePlan plan;
        plan.records = {copy_record({{path, "evil", ""}})};
        put_file(env.files, kPackagePath, engine_test::build_package(plan).bytes);
        put_file(env.files, u"\\outside\\keep.txt", "keep");
        Extractor x(env);
        // The whole run must fail, not just skip the entry.
        EXPECT_EQ(x.Run(), RunOutcome::Failed);
        // Only the extraction folder (and the package) exist besides what
        // was there.
        const auto all = engine_test::snapshot(env.files, u"\\");
        for (const auto& [name, content] : all) {
            EXPECT_NE(content, "evil") << utf16_to_utf8(name);
        }
        // The file outside the extraction folder must still hold its original content.
        EXPECT_EQ(file_text(env.files, u"\\outside\\keep.txt"), "keep");
    }
}

}  // namespace
}  // namespace brindle::actions_test
