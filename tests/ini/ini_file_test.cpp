/*
 * Tests the file-backed ini class, where each write goes straight into the file. Reads use the
 * first matching section and the first matching entry. Names and values are trimmed, and one
 * matching pair of quotes is stripped. Lists cover every section and entry without cutting them
 * short; only a single value is capped. Writes change only the affected lines, end lines with CR
 * LF and keep the file's encoding. A failed write reports the file name with the error code and
 * leaves the file as it was, including when the file could not be read at all.
 */
#include "ini/ini_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.h"
#include "ini/ini_test_files.h"
#include "platform/fake/fake_file_system.h"

namespace brindle {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using test::bytes_of;
using test::get_file;
using test::put_file;

// One file for every parsing rule: a line before any section, padded names and values, matched,
// mismatched and lone quotes, an entry without '=', a commented entry, an empty value, a name
// repeated in another case, and a second section whose name differs only in case.
constexpr const char* kGameIni =
    "; comment\r\n"
    "stray=before any section\r\n"
    "[Game]\r\n"
    "  Path =  C:\\Games\\SA  \r\n"
    "Quoted = \"  spaced  \"\r\n"
    "Single='x'\r\n"
    "Mismatch=\"x'\r\n"
    "OnlyQuote=\"\r\n"
    "Bare\r\n"
    ";Hidden=1\r\n"
    "Empty=\r\n"
    "dup=first\r\n"
    "DUP=second\r\n"
    "[game]\r\n"
    "Path=second section\r\n"
    "Later=1\r\n";

TEST(IniFileTest, ReadStringTakesTheFirstSectionAndEntryTrimmedAndUnquoted) {
    FakeFileSystem fs;
    put_file(fs, u"game.ini", kGameIni);
    const TRVIniFile ini(fs, u"game.ini");
    struct Case {
        const char16_t* section;
        const char16_t* name;
        const char16_t* value;
    };
    // Only the first [Game] is read, so Path comes from it and Later, present only in [game], is
    // not found. Only a matching pair of quotes is removed, so a mismatched pair or a lone quote
    // stays in the value.
    const Case cases[] = {
        {u"game", u"path", u"C:\\Games\\SA"},
        {u" Game ", u" PATH ", u"C:\\Games\\SA"},
        {u"Game", u"quoted", u"  spaced  "},
        {u"Game", u"Single", u"x"},
        {u"Game", u"Mismatch", u"\"x'"},
        {u"Game", u"OnlyQuote", u"\""},
        {u"Game", u"Empty", u""},
        {u"Game", u"dup", u"first"},
        {u"Game", u"Bare", u"<default>"},     // an entry without "="
        {u"Game", u";Hidden", u"<default>"},  // a comment
        {u"Game", u"Later", u"<default>"},    // only in the second [game]
        {u"Game", u"stray", u"<default>"},
        {u"Game", u"missing", u"<default>"},
        {u"Missing", u"Path", u"<default>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ini.ReadString(c.section, c.name, u"<default>"), c.value)
            << utf16_to_utf8(c.section) << " / " << utf16_to_utf8(c.name);
    }
    // The default is returned exactly as passed, without trimming.
    EXPECT_EQ(ini.ReadString(u"Game", u"missing", u"  default kept as given "), u"  default kept as given ");
}

TEST(IniFileTest, ListsAreCompleteAndFollowTheFirstSection) {
    FakeFileSystem fs;
    put_file(fs, u"game.ini", kGameIni);
    const TRVIniFile ini(fs, u"game.ini");
    // Both sections are listed, even though reads reach only the first.
    EXPECT_THAT(ini.ReadSections(), ElementsAre(u"Game", u"game"));
    // Names are listed in file order, repeats included. Bare is listed though it has no '=';
    // comment lines and the stray line are not.
    EXPECT_THAT(ini.ReadSection(u"GAME"),
                ElementsAre(u"Path", u"Quoted", u"Single", u"Mismatch", u"OnlyQuote", u"Bare", u"Empty", u"dup", u"DUP"));
    // Each value is what ReadString gives for that name, so DUP shows dup's first value 'first'
    // and Bare shows empty.
    EXPECT_THAT(ini.ReadSectionValues(u"Game"),
                ElementsAre(u"Path=C:\\Games\\SA", u"Quoted=  spaced  ", u"Single=x", u"Mismatch=\"x'", u"OnlyQuote=\"",
                            u"Bare=", u"Empty=", u"dup=first", u"DUP=first"));
    EXPECT_TRUE(ini.SectionExists(u"game"));
    // Bare counts as existing by name alone.
    EXPECT_TRUE(ini.ValueExists(u"Game", u"bare"));
    EXPECT_FALSE(ini.ValueExists(u"Game", u"Later"));
}

TEST(IniFileTest, NothingIsCutShort) {
    FakeFileSystem fs;
    std::string text;
    constexpr int kSections = 3000;  // about 45,000 characters of names
    for (int i = 0; i < kSections; ++i) text += "[Section number " + std::to_string(i) + "]\r\n";
    text += "[Long]\r\n";
    for (int i = 0; i < 2000; ++i) text += "key_with_a_long_name_" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
    text += "value=" + std::string(3000, 'v') + "\r\n";
    put_file(fs, u"big.ini", text);
    const TRVIniFile ini(fs, u"big.ini");

    const auto sections = ini.ReadSections();
    // The + 1 is [Long].
    ASSERT_EQ(sections.size(), static_cast<size_t>(kSections + 1));
    EXPECT_EQ(sections[kSections - 1], u"Section number 2999");
    // The 2000 numbered keys plus 'value' give 2001.
    EXPECT_EQ(ini.ReadSection(u"Long").size(), 2001u);
    EXPECT_EQ(ini.ReadSectionValues(u"Long")[1999], u"key_with_a_long_name_1999=1999");
    // A single value is capped at 2047 characters.
    EXPECT_EQ(ini.ReadString(u"Long", u"value", u""), std::u16string(TRVIniFile::kMaxValueLength, u'v'));
}

TEST(IniFileTest, AMissingFileReadsAsEmpty) {
    FakeFileSystem fs;
    // A path through missing folders reads as an empty file, so every read falls back to its
    // default.
    const TRVIniFile ini(fs, u"\\no\\such\\folder\\x.ini");
    EXPECT_EQ(ini.ReadString(u"S", u"k", u"d"), u"d");
    EXPECT_THAT(ini.ReadSections(), IsEmpty());
    EXPECT_THAT(ini.ReadSection(u"S"), IsEmpty());
    EXPECT_EQ(ini.ReadInteger(u"S", u"k", 5), 5);
}

// Each write rewrites only what it must; the rest of the file stays as it
// was, with CR LF line ends.
TEST(IniFileTest, WritesEditTheFileInPlace) {
    struct Case {
        const char* name;
        const char* before;
        const char16_t* section;
        const char16_t* key;
        const char16_t* value;
        const char* after;
    };
    // Each case gives the starting text (nullptr means no file), one write, and the exact bytes
    // expected after it.
    const Case cases[] = {
        {"new file", nullptr, u"S", u"k", u"v", "[S]\r\nk=v\r\n"},
        {"new key after the last entry", "[A]\r\na=1\r\n; trailing comment\r\n\r\n[B]\r\nb=2", u"a", u"new", u"x",
         "[A]\r\na=1\r\nnew=x\r\n; trailing comment\r\n\r\n[B]\r\nb=2\r\n"},
        {"key in an empty section", "[A]\n\n[B]\n", u"A", u"k", u"v", "[A]\r\nk=v\r\n\r\n[B]\r\n"},
        {"replace keeps the file's name", "[A]\r\n  Key = 1  \r\nz=2\r\n", u"A", u"KEY", u" 9 ",
         "[A]\r\nKey= 9 \r\nz=2\r\n"},
        {"replace the first of two", "[A]\r\nk=1\r\nk=2\r\n[a]\r\nk=3\r\n", u"A", u"k", u"new",
         "[A]\r\nk=new\r\nk=2\r\n[a]\r\nk=3\r\n"},
        {"bare entry gets a value", "[A]\r\nflag\r\n", u"A", u"flag", u"1", "[A]\r\nflag=1\r\n"},
        {"missing section at the end", "top=1\r\n[A]\r\na=1\r\n", u"B", u"b", u"2", "top=1\r\n[A]\r\na=1\r\n[B]\r\nb=2\r\n"},
        {"names are trimmed", "", u" S ", u" k ", u"v", "[S]\r\nk=v\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFileSystem fs;
        // With nullptr the file is left absent, so the write must create it.
        if (c.before != nullptr) put_file(fs, u"w.ini", c.before);
        TRVIniFile ini(fs, u"w.ini");
        ASSERT_TRUE(ini.WriteString(c.section, c.key, c.value));
        EXPECT_EQ(get_file(fs, u"w.ini"), c.after);
        // Reads trim values, so ' 9 ' comes back as '9', and ' S ' and ' k ' find S and k.
        EXPECT_EQ(ini.ReadString(c.section, c.key, u"<none>"), trim(c.value));
    }
}

TEST(IniFileTest, EraseSectionAndDeleteKeyRemoveTheFirstMatch) {
    FakeFileSystem fs;
    put_file(fs, u"e.ini", "[A]\r\na=1\r\n; about B\r\n[B]\r\nb=1\r\nb=2\r\n\r\n[A]\r\na=2\r\n");
    TRVIniFile ini(fs, u"e.ini");
    // Section and key both match without case, so this deletes b=1, the first of the two, and 2 is
    // read next.
    ini.DeleteKey(u"b", u"B");
    EXPECT_EQ(ini.ReadString(u"B", u"b", u""), u"2");
    ini.DeleteKey(u"B", u"missing");
    // Everything from the first [A] header up to the next header goes, including the '; about B'
    // line. The second [A] remains and becomes the one read.
    ASSERT_TRUE(ini.EraseSection(u"a"));
    EXPECT_EQ(get_file(fs, u"e.ini"), "[B]\r\nb=2\r\n\r\n[A]\r\na=2\r\n");
    EXPECT_EQ(ini.ReadString(u"A", u"a", u""), u"2");
    // Erasing an absent section succeeds and leaves the file alone.
    ASSERT_TRUE(ini.EraseSection(u"Missing"));
    EXPECT_TRUE(ini.UpdateFile());

    TRVIniFile absent(fs, u"absent.ini");
    // On an absent file, neither erasing nor deleting creates it.
    ASSERT_TRUE(absent.EraseSection(u"A"));
    absent.DeleteKey(u"A", u"a");
    EXPECT_FALSE(file_exists(fs, u"absent.ini"));
}

TEST(IniFileTest, WritesKeepTheFilesEncoding) {
    struct Case {
        const char* name;
        TextEncoding encoding;  // None: no mark
        uint32_t codePage;
    };
    const Case cases[] = {
        {"utf-16le mark", TextEncoding::Utf16LE, 1252},
        {"utf-16be mark", TextEncoding::Utf16BE, 1252},
        {"utf-8 mark", TextEncoding::Utf8, 1252},
        {"code page 1252", TextEncoding::None, 1252},
        {"code page 1251", TextEncoding::None, 1251},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each letter is chosen so that it exists in the code page under test.
        const std::u16string letter = c.codePage == 1251 ? u"Ж" : u"é";
        FakeFileSystem fs;
        put_file(fs, u"enc.ini", encode_text_file(u"[S]\r\na=" + letter + u"\r\n", c.encoding, c.codePage));
        TRVIniFile ini(fs, u"enc.ini", c.codePage);
        EXPECT_EQ(ini.ReadString(u"S", u"a", u""), letter);
        ASSERT_TRUE(ini.WriteString(u"S", u"b", letter + letter));
        // A file read without a mark is expected back as TextEncoding::CodePage text in the same
        // code page; a marked file keeps its mark's encoding.
        const TextEncoding saved = c.encoding == TextEncoding::None ? TextEncoding::CodePage : c.encoding;
        EXPECT_EQ(get_file(fs, u"enc.ini"),
                  encode_text_file(u"[S]\r\na=" + letter + u"\r\nb=" + letter + letter + u"\r\n", saved, c.codePage));
    }
}

TEST(IniFileTest, AFailedWriteReportsTheFileNameAndLeavesTheFileAlone) {
    FakeFileSystem fs;
    const std::string original = "[S]\r\nk=v\r\n";
    put_file(fs, u"ro.ini", original);
    // The read-only attribute makes every write fail, so each writer's message and code can be
    // checked.
    ASSERT_TRUE(fs.set_attributes(u"ro.ini", file_attr::kReadOnly));
    TRVIniFile ini(fs, u"ro.ini");

    const Status written = ini.WriteString(u"S", u"k", u"new");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().message, "Unable to write to ro.ini");
    EXPECT_EQ(written.error().code, 5u);
    const Status erased = ini.EraseSection(u"S");
    ASSERT_FALSE(erased);
    EXPECT_EQ(erased.error().message, "Unable to write to ro.ini");
    EXPECT_FALSE(ini.WriteInteger(u"S", u"n", 1));
    // DeleteKey returns nothing, so its failure can only be seen in the file staying unchanged.
    ini.DeleteKey(u"S", u"k");  // failure ignored
    EXPECT_EQ(get_file(fs, u"ro.ini"), original);
    // Nothing of the failed writes is seen afterward: 'v' is still read.
    EXPECT_EQ(ini.ReadString(u"S", u"k", u""), u"v");
}

TEST(IniFileTest, AFileThatCannotBeReadIsNeverReplaced) {
    FakeFileSystem fs;
    put_file(fs, u"locked.ini", "[S]\r\nk=v\r\nother=1\r\n");
    // Opening fails with this code until it is reset to 0 below. Until then, reads see no file.
    fs.fail_open(u"locked.ini", 32);
    TRVIniFile ini(fs, u"locked.ini");
    EXPECT_EQ(ini.ReadString(u"S", u"k", u"d"), u"d");
    // The file could not be read, so writing would lose its content; the write must refuse and
    // pass on the open's code.
    const Status written = ini.WriteString(u"S", u"k", u"new");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().message, "Unable to write to locked.ini");
    EXPECT_EQ(written.error().code, 32u);
    ini.DeleteKey(u"S", u"k");
    // Opening is allowed again so get_file can confirm the bytes are untouched.
    fs.fail_open(u"locked.ini", 0);
    EXPECT_EQ(get_file(fs, u"locked.ini"), "[S]\r\nk=v\r\nother=1\r\n");
}

TEST(IniFileTest, TypedValuesGoThroughTheFile) {
    FakeFileSystem fs;
    put_file(fs, u"t.ini", "[T]\r\nhex=\"0x1F\"\r\n");
    TRVIniFile ini(fs, u"t.ini");
    // Quotes are stripped before parsing, and '0x1F' parses as hexadecimal 31.
    EXPECT_EQ(ini.ReadInteger(u"T", u"hex", 0), 31);
    ASSERT_TRUE(ini.WriteBool(u"T", u"on", true));
    MemoryStream stream(std::vector<uint8_t>{0xDE, 0xAD});
    // Binary data is stored as upper-case hex pairs: two bytes give 'DEAD'.
    ASSERT_TRUE(ini.WriteBinaryStream(u"T", u"bin", stream));
    EXPECT_EQ(get_file(fs, u"t.ini"), "[T]\r\nhex=\"0x1F\"\r\non=1\r\nbin=DEAD\r\n");
    MemoryStream back;
    // The return value is the count of bytes decoded.
    EXPECT_EQ(ini.ReadBinaryStream(u"T", u"bin", back), 2u);
    EXPECT_EQ(back.data(), (std::vector<uint8_t>{0xDE, 0xAD}));
}

TEST(IniFileTest, BadBytesReadWithoutHarmAndStayWritable) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string longLine = "[S]\r\nlong=";
    // 10 << 20 is ten megabytes of 'x' in one line, placed before the entry that must still be
    // found.
    longLine.append(10u << 20, 'x');
    longLine += "\r\nk=v\r\n";
    // Invalid UTF-8 after a mark, embedded NULs, UTF-16 ending with an odd byte, and a huge line
    // must each still yield k=v.
    const Case cases[] = {
        {"invalid utf-8 after a mark", "\xEF\xBB\xBF[S]\r\n\xC0\xFF=\xFE\r\nk=v\r\n"},
        {"nul bytes", bytes_of("[S]\0\r\n\0\0=\0\r\nk=v\0\r\n")},
        {"odd utf-16 length", bytes_of("\xFF\xFE[\0S\0]\0\n\0k\0=\0v\0\n\0\n")},
        {"a ten megabyte line", longLine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFileSystem fs;
        put_file(fs, u"bad.ini", c.bytes);
        TRVIniFile ini(fs, u"bad.ini");
        EXPECT_EQ(ini.ReadString(u"S", u"k", u""), u"v");
        EXPECT_FALSE(ini.ReadSection(u"S").empty());
        // Each damaged file must still accept a write, and the write must keep k readable.
        ASSERT_TRUE(ini.WriteString(u"S", u"added", u"1"));
        EXPECT_EQ(ini.ReadString(u"S", u"added", u""), u"1");
        EXPECT_EQ(ini.ReadString(u"S", u"k", u""), u"v");
    }
}

}  // namespace
}  // namespace brindle
